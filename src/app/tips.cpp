#include "app/tips.h"

#include "app/program_settings.h"

const std::vector<std::string>& Tips() {
  static const std::vector<std::string> kTips = {
      "Press F1 on any page to open the help topic for that page. Help > Index... shows the "
      "contents.",
      "A verification rule describes correct data. The run reports every row on which the rule's "
      "condition is false; nothing in the database is changed.",
      "A cleaning rule has the form IF condition THEN action. The statements it produces are "
      "shown for review first: only the checked ones are executed.",
      "Press Ctrl+F to run the verification rules and Ctrl+R to run the cleaning rules. Stop "
      "Execution ends a run after the current row.",
      "Rules of the kind \"In value library\" check values against built-in lists of countries, "
      "currencies, first names, months and US states.",
      "A rule value written as $$(formula) is computed from the current row, for example "
      "$$(@'price' * @'quantity'); @'name' alone stands for the value of the column name.",
      "The same project can run without the window: veldra -c -v project.vdp runs its "
      "verification rules and prints a result line; -r runs the cleaning rules.",
      "The report file name may contain $DATE$ and $TIME$; they are replaced by the date and the "
      "time of the run, so every run keeps its own report.",
      "The SQL Console page runs any statement on the connected database. Its text is kept when "
      "you switch to another page.",
      "On the Settings page, \"Date Conversion\" is the template that cleaning statements wrap "
      "around date values; %s stands for the value.",
      "Ctrl+E enables or disables the selected rule, so you can leave a rule out of a run without "
      "deleting it.",
  };
  return kTips;
}

TipOfTheDay::TipOfTheDay(Settings& settings) : settings_(settings) {}

size_t TipOfTheDay::Index() const {
  const int32_t stored = settings_.getInt(setting::kNextTip);
  const size_t n = Tips().size();
  // A negative or stale index (fewer tips than before) wraps into the list.
  return stored < 0 ? 0 : static_cast<size_t>(stored) % n;
}

const std::string& TipOfTheDay::Current() const { return Tips()[Index()]; }

void TipOfTheDay::Next() {
  settings_.setInt(setting::kNextTip, static_cast<int32_t>((Index() + 1) % Tips().size()));
}

bool TipOfTheDay::ShowsAtStartup() const { return settings_.getInt(setting::kShowTips) != 0; }

void TipOfTheDay::SetShowsAtStartup(bool on) { settings_.setInt(setting::kShowTips, on ? 1 : 0); }

bool TipOfTheDay::Close() {
  Next();
  return settings_.SaveData();
}
