// What the data sheet's page views share when they read a cached page: where the page lies,
// how a failure is told apart by its number, and the cell texts that the views test.
#pragma once

#include <cstddef>
#include <exception>
#include <stdexcept>
#include <string>
#include <string_view>

#include "mainwindow/ProgramFolder.h"
#include "platform/sys/Characters.h"
#include "platform/html/HtmlDatabase.h"
#include "update/CacheFiles.h"
#include "update/HtmlTableImport.h"

namespace pageread {

// A cached page of the data-sheet folder. A name that cannot be a file name there (a symbol
// holding "/", say) gives the empty path, which the page reader finds no file for.
inline std::string PagePath(std::string_view name) { return cache::DataSheetFile(ProgramFolder(), name); }

// The condition number of a failure of the page reader (3011, 3265, 3274, 9); 0 for every
// other failure (the grid refusing an index, a number out of range, a null cell).
inline int FailureNumber(const std::exception& e) {
  if (auto* dao = dynamic_cast<const platform::DaoError*>(&e)) return dao->number;
  return 0;
}

// The text of a cell that the view tests or cuts: a cell that is empty on the page fails.
inline std::string Required(const platform::Cell& cell) {
  if (!cell) throw std::invalid_argument("Invalid use of Null");
  return *cell;
}

// A placeholder of the statement pages: a text whose first character is a lower-case "i".
inline bool IsPlaceholder(std::string_view s) { return !s.empty() && s.front() == 'i'; }

}  // namespace pageread
