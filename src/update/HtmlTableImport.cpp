/*
 * Opens a downloaded page through platform::HtmlDatabase, from a path or from bytes in memory, and
 * turns its cells into plain text or link parts.
 */
#include "update/HtmlTableImport.h"

std::shared_ptr<platform::HtmlDatabase> HtmlTableImport(const std::string& fullPath) {
  return platform::HtmlDatabase::open(fullPath);
}

std::shared_ptr<platform::HtmlDatabase> HtmlTableImportBytes(std::string_view bytes) {
  return platform::HtmlDatabase::fromBytes(bytes);
}

std::string CellText(const platform::Cell& cell) { return cell ? *cell : std::string(); }

LinkParts SplitLinkCell(std::string_view cell) {
  size_t hash = cell.find('#');
  if (hash == std::string_view::npos) return {std::string(cell), {}};
  // With "#" as the last character, hash + 1 equals the size, which substr still accepts.
  std::string_view rest = cell.substr(hash + 1);
  // Drop the last character, a whole UTF-8 character even when it is not the closing "#".
  size_t end = rest.size();
  if (end > 0) {
    // Steps back over continuation bytes (10xxxxxx) to the lead byte: "A#xé" gives the address
    // "x", not "x" and half a character.
    --end;
    while (end > 0 && (static_cast<unsigned char>(rest[end]) & 0xC0) == 0x80) --end;
  }
  return {std::string(cell.substr(0, hash)), std::string(rest.substr(0, end))};
}
