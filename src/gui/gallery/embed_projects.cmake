# Writes OUT, a C++ file holding the files VERIFY and CLEAN as the two
# constants of demo_folder.h. Raw string literals keep every byte as it is.
file(READ ${VERIFY} _verify)
file(READ ${CLEAN} _clean)
set(_delim "vdp_text")
file(WRITE ${OUT}.tmp
  "// Made by embed_projects.cmake from examples/*.vdp; do not edit.\n"
  "#include \"gui/gallery/demo_folder.h\"\n"
  "const char* const kVerifyDemoProject = R\"${_delim}(${_verify})${_delim}\";\n"
  "const char* const kCleanDemoProject = R\"${_delim}(${_clean})${_delim}\";\n")
file(RENAME ${OUT}.tmp ${OUT})
