// How the page views that warn about a bad page show a failure of their reading: a page that
// is missing, has too few tables or too few fields gives the view's no-information text in
// the grid; a file that cannot be read as tables gives a warning box and leaves the grid as
// it was; anything else (a link cell in no link form, a count out of range) empties the grid.
#include <string>

#include "datasheet/Sheets.h"
#include "platform/html/HtmlDatabase.h"

void Sheets::ShowReadFailure(int condition, const std::string& noInformation, const std::string& badData) {
  using platform::DaoError;
  switch (condition) {
    case DaoError::SubscriptOutOfRange:
    case DaoError::ObjectNotFound:
    case DaoError::ItemNotFound:
      CleanFG(noInformation);
      break;
    case DaoError::BadTableFormat:
      ui::MsgBox(badData, ui::mb::OKOnly | ui::mb::Exclamation, std::string("Bad Downloaded Data"));
      break;
    default:
      CleanFG("");
      break;
  }
}
