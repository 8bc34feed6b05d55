// File operations the program uses: every one is done and closed within the call, and none
// throws; a failure is the result.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform::files {

bool Exists(const std::string& path);          // a file or a folder
bool IsFolder(const std::string& path);
bool IsRegularFile(const std::string& path);
std::optional<long long> Length(const std::string& path);  // bytes of a regular file
bool CreateFolder(const std::string& path);    // one level; false when it cannot be made
bool Delete(const std::string& path);          // a regular file only
// Deletes the regular files of `folder` whose names match `pattern` ("*" and "?"); returns how many.
int DeleteMatching(const std::string& folder, std::string_view pattern);
// Removes the temporary files that writes of processes no longer running left in `folder`
// (a write killed before its rename): regular files named "<name>.part<process id>" only;
// returns how many went.
int RemoveLeftoverParts(const std::string& folder);
bool Copy(const std::string& from, const std::string& to);
// Writes the whole content through a temporary file renamed into place, so the file holds
// either its former content or exactly the new bytes.
bool WriteAll(const std::string& path, std::string_view bytes);
bool WriteAll(const std::string& path, const std::vector<uint8_t>& bytes);
// Appends one line: the text in double quotes, then CR LF.
bool AppendQuotedLine(const std::string& path, std::string_view text);
// Appends such a line for each text, in one write; no texts leave the file as it is.
bool AppendQuotedLines(const std::string& path, const std::vector<std::string>& texts);
// Writes such lines as the whole file, as WriteAll does: no texts leave no file.
bool WriteQuotedLines(const std::string& path, const std::vector<std::string>& texts);
std::optional<std::string> ReadAll(const std::string& path);
// Lines without their CR LF or LF; nullopt when the file cannot be read.
std::optional<std::vector<std::string>> ReadLines(const std::string& path);
// The lines of a text as ReadLines gives a file's.
std::vector<std::string> SplitLines(std::string_view text);
// Bytes (a page as fetched) seen as text, without a copy.
inline std::string_view AsText(const std::vector<uint8_t>& bytes) {
  return std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size());
}
// A name that can be one component of a path: no "/", no NUL or control character, not "." or
// "..", no leading ".". Names built from outside input are checked with it before any write.
bool IsSafeFileName(std::string_view name);
std::string Join(const std::string& folder, std::string_view name);

}  // namespace platform::files
