/*
 * Turns the presence of each widget's header on the include path into a compile-time constant,
 * true or false, so that other code can select on it without including the header. The test only
 * asks whether the header can be found: it does not show that the widget's source is compiled or
 * linked. A header that is renamed or moved takes the false branch without any compile error, so
 * its path here has to follow.
 */
#pragma once
// Which of the window's widgets this tree holds. The gallery makes a picture
// of each one that is there, and its test expects exactly those pictures.

namespace gallery::built {

#if __has_include("gui/main_window.h")
// Being inline, the constant may be defined in every source file that includes this header without
// clashing at link time.
inline constexpr bool kMainWindow = true;
#else
inline constexpr bool kMainWindow = false;
#endif

#if __has_include("gui/connection_dialog.h")
inline constexpr bool kConnectionDialog = true;
#else
inline constexpr bool kConnectionDialog = false;
#endif

#if __has_include("gui/statement_review_dialog.h")
inline constexpr bool kStatementReview = true;
#else
inline constexpr bool kStatementReview = false;
#endif

#if __has_include("gui/execution_page_view.h")
inline constexpr bool kExecutionPage = true;
#else
inline constexpr bool kExecutionPage = false;
#endif

#if __has_include("gui/log_page_view.h")
inline constexpr bool kLogPage = true;
#else
inline constexpr bool kLogPage = false;
#endif

#if __has_include("gui/sql_console_page.h")
inline constexpr bool kSqlConsole = true;
#else
inline constexpr bool kSqlConsole = false;
#endif

#if __has_include("gui/settings_page_view.h")
inline constexpr bool kSettingsPage = true;
#else
inline constexpr bool kSettingsPage = false;
#endif

#if __has_include("gui/help_window.h")
inline constexpr bool kHelpWindow = true;
#else
inline constexpr bool kHelpWindow = false;
#endif

#if __has_include("gui/about_box.h")
inline constexpr bool kAboutBox = true;
#else
inline constexpr bool kAboutBox = false;
#endif

#if __has_include("gui/tip_dialog.h")
inline constexpr bool kTipDialog = true;
#else
inline constexpr bool kTipDialog = false;
#endif

}  // namespace gallery::built
