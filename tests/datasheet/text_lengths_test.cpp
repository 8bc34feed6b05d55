// Texts whose characters take several bytes in UTF-8: the rule that asks a company name for at
// least two characters counts characters, so a one-character name "É" is as short as "F";
// a symbol of any length but none takes part, as "F" does.
#include "SheetFixture.h"
#include "mainwindow/Form1.h"
#include "mainwindow/Properties.h"
#include "platform/sys/Characters.h"
#include "reports/SheetReports.h"

class TextLengths : public SheetFixture {};

TEST_F(TextLengths, TheNameRuleCountsCharactersNotBytesAndEverySymbolTakesPart) {
  const struct Case {
    const char* text;
    size_t characters;
  } cases[] = {
      {"", 0},   {"F", 1},  {"É", 1},     {"€", 1},  {"😀", 1},  {"\xC3", 1},  // a stray lead byte is one character
      {"GE", 2}, {"ÉÉ", 2},    {"Ä1", 2}, {"€€€", 3}, {"\xC3\xC3", 2},
  };
  Form1& main = ui::Instance<Form1>();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(platform::CharCount(c.text), c.characters);
    const bool listed = c.characters >= 1;  // as a symbol
    const bool named = c.characters >= 2;   // as a name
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
    EXPECT_EQ(Properties::SlotCaption("Set1", 2), named ? std::string(c.text) : "XYZ");

    // The reports' company name comes only from a listed slot.
    EXPECT_EQ(reports::CompanyNameOf(c.text), listed ? "Acme" : std::string(c.text));

    // The data sheet replaces only an empty current symbol with the first of the list.
    CurrentSymbol = c.text;
    open().Unload();
    EXPECT_EQ(CurrentSymbol, listed ? std::string(c.text) : "IBM");
  }
}
