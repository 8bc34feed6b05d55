// Texts whose characters take several bytes in UTF-8: every rule that asks for a text of at
// least two characters counts characters, so a one-character symbol "É" is as short as "F".
#include "SheetFixture.h"
#include "mainwindow/Form1.h"
#include "mainwindow/Properties.h"
#include "platform/sys/Characters.h"
#include "reports/SheetReports.h"

class TextLengths : public SheetFixture {};

TEST_F(TextLengths, TwoCharacterRulesCountCharactersNotBytes) {
  const struct Case {
    const char* text;
    size_t characters;
  } cases[] = {
      {"F", 1},  {"É", 1},     {"€", 1},  {"😀", 1},  {"\xC3", 1},  // a stray lead byte is one character
      {"GE", 2}, {"ÉÉ", 2},    {"Ä1", 2}, {"€€€", 3}, {"\xC3\xC3", 2},
  };
  Form1& main = ui::Instance<Form1>();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(platform::CharCount(c.text), c.characters);
    const bool listed = c.characters >= 2;
    store = platform::SettingsStore::memory();
    UseSettingsStore(store.get());
    putSlot(1, 0, "Symbol", "IBM");
    putSlot(1, 1, "Symbol", c.text);
    putSlot(1, 1, "Name", "Acme");
    putSlot(1, 2, "Symbol", "XYZ");
    putSlot(1, 2, "Name", c.text);

    // The symbol list of the main window's load.
    AllSymbols.clear();
    main.LoadData();
    std::vector<std::string> symbols = {"IBM"};
    if (listed) symbols.push_back(c.text);
    symbols.push_back("XYZ");
    EXPECT_EQ(AllSymbols, symbols);

    // The properties dialog's caption: the name, or the symbol for a shorter name.
    EXPECT_EQ(Properties::SlotCaption("Set1", 2), listed ? std::string(c.text) : "XYZ");

    // The reports' company name comes only from a listed slot.
    EXPECT_EQ(reports::CompanyNameOf(c.text), listed ? "Acme" : std::string(c.text));

    // The data sheet replaces a shorter current symbol with the first of the list.
    CurrentSymbol = c.text;
    open().Unload();
    EXPECT_EQ(CurrentSymbol, listed ? std::string(c.text) : "IBM");
  }
}
