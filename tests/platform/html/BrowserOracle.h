// A browser's reading of a page's tables, for the reader's tests to compare with: the WHATWG
// parser parse5 (Debian's node-parse5 under node) builds the page's tree, and
// oracle/tables.js reads its tables, rows and cells by the reader's own rules. One node process
// serves a whole test program; pages go to it in batches.
#pragma once

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "platform/html/HtmlDatabase.h"
#include "platform/html/PageText.h"
#include "platform/html/TableReader.h"

namespace browser_oracle {

// A page's tables as one reader or the other gives them.
struct Reading {
  struct Table {
    std::string caption;
    std::vector<std::string> headings;
    std::vector<std::vector<std::string>> rows;  // the records, after the heading row
  };
  std::string title;
  std::vector<Table> tables;
  // The records as the page database hands them to its callers, table by table, each cell's
  // text ("" for a null) with the empty cells at a record's end left off. The reader's reading
  // only: it shows what the database does to the page before and after the reader.
  std::vector<std::vector<std::vector<std::string>>> records;
  std::string failure;  // the oracle's own failure on this page, empty when it read it
};

inline void TrimEmptyEnd(std::vector<std::string>& cells) {
  while (!cells.empty() && cells.back().empty()) cells.pop_back();
}

// The tables of the reader's page, whose lists hold every table's texts one table after the
// other.
inline void AddTables(const platform::html::RawPage& raw, Reading& r) {
  r.title = raw.title;
  for (size_t i = 0; i < raw.tables.size(); ++i) {
    const platform::html::RawTable& t = raw.tables[i];
    Reading::Table out;
    if (t.caption != UINT32_MAX) out.caption = raw.captions.view(t.caption);
    for (uint32_t c = 0; c < t.headingCount; ++c) out.headings.emplace_back(raw.headings.view(t.firstHeading + c));
    size_t from = t.firstCell;
    for (uint32_t row = 0; row < t.rowCount; ++row) {
      const size_t end = raw.rowEnds[t.firstRow + row];
      std::vector<std::string> cells;
      for (size_t c = from; c < end; ++c) cells.emplace_back(raw.cells.view(c));
      out.rows.push_back(std::move(cells));
      from = end;
    }
    r.tables.push_back(std::move(out));
  }
}

// The reader's reading of a page's bytes: the text in the page's own character set (its mark,
// its meta charset, UTF-8, windows-1252), NUL characters and all, as the browser's parser
// is given it too; and the records the page database makes of the same bytes.
inline Reading ReaderReading(std::string_view bytes) {
  platform::html::DecodedPage page = platform::html::DecodePage(bytes);
  Reading r;
  AddTables(platform::html::ReadTables(page.text), r);
  try {
    auto db = platform::HtmlDatabase::fromBytes(bytes);
    for (int i = 0; i < db->tableCount(); ++i) {
      const platform::HtmlTable& t = db->tableDef(i);
      std::vector<std::vector<std::string>> records;
      for (size_t row = 0; row < t.rowCount(); ++row) {
        std::vector<std::string> cells;
        for (size_t c = 0; c < t.headings.size(); ++c) cells.push_back(t.cell(row, c).value_or(""));
        TrimEmptyEnd(cells);
        records.push_back(std::move(cells));
      }
      r.records.push_back(std::move(records));
    }
  } catch (const platform::DaoError&) {
    // not a page: no tables
  }
  return r;
}

inline std::string Quoted(std::string_view s) {
  std::string out = "\"";
  for (char c : s) {
    if (c == '"' || c == '\\') out += '\\';
    if (c == '\n') out += "\\n";
    else if (c == '\t') out += "\\t";
    else if (c == '\r') out += "\\r";
    else if (c == '\0') out += "\\0";
    else out += c;
  }
  return out + "\"";
}

// A reading as a few lines of text, for a failure message.
inline std::string Show(const Reading& r) {
  if (!r.failure.empty()) return "    (not read: " + r.failure + ")\n";
  std::string out = "    title " + Quoted(r.title) + ", " + std::to_string(r.tables.size()) + " table(s)\n";
  constexpr size_t kShown = 12;  // tables, and records of each, before "..."
  for (size_t i = 0; i < r.tables.size(); ++i) {
    if (i == kShown) {
      out += "    ... " + std::to_string(r.tables.size() - i) + " more table(s)\n";
      break;
    }
    const Reading::Table& t = r.tables[i];
    out += "    table " + std::to_string(i) + (t.caption.empty() ? "" : " caption " + Quoted(t.caption)) + "\n";
    auto row = [&](const char* what, const std::vector<std::string>& cells) {
      out += std::string("      ") + what + ":";
      for (const auto& c : cells) out += " " + Quoted(c);
      out += "\n";
    };
    if (!t.headings.empty() || !t.rows.empty()) row("headings", t.headings);
    for (size_t k = 0; k < t.rows.size() && k < kShown; ++k) row("record", t.rows[k]);
    if (t.rows.size() > kShown) out += "      ... " + std::to_string(t.rows.size() - kShown) + " more record(s)\n";
  }
  return out;
}

// Where two readings part, one line for each difference (none when they agree).
inline std::vector<std::string> Differences(const Reading& reader, const Reading& browser) {
  std::vector<std::string> d;
  if (!browser.failure.empty()) return {"the browser's parser failed: " + browser.failure};
  auto cellsOf = [&](const std::string& where, const std::vector<std::string>& a, const std::vector<std::string>& b) {
    if (a.size() != b.size())
      d.push_back(where + ": " + std::to_string(a.size()) + " cell(s), a browser " + std::to_string(b.size()));
    for (size_t c = 0; c < a.size() && c < b.size(); ++c)
      if (a[c] != b[c]) d.push_back(where + " cell " + std::to_string(c) + ": " + Quoted(a[c]) + ", a browser " + Quoted(b[c]));
  };
  if (reader.title != browser.title) d.push_back("title: " + Quoted(reader.title) + ", a browser " + Quoted(browser.title));
  if (reader.tables.size() != browser.tables.size())
    d.push_back(std::to_string(reader.tables.size()) + " table(s), a browser " + std::to_string(browser.tables.size()));
  for (size_t i = 0; i < reader.tables.size() && i < browser.tables.size(); ++i) {
    const Reading::Table &a = reader.tables[i], &b = browser.tables[i];
    const std::string t = "table " + std::to_string(i);
    if (a.caption != b.caption) d.push_back(t + " caption: " + Quoted(a.caption) + ", a browser " + Quoted(b.caption));
    cellsOf(t + " headings", a.headings, b.headings);
    if (a.rows.size() != b.rows.size())
      d.push_back(t + ": " + std::to_string(a.rows.size()) + " record(s), a browser " + std::to_string(b.rows.size()));
    for (size_t r = 0; r < a.rows.size() && r < b.rows.size(); ++r) cellsOf(t + " record " + std::to_string(r), a.rows[r], b.rows[r]);
  }
  if (!d.empty()) return d;
  // The reader agrees: then so must the records the callers get.
  if (reader.records.size() != browser.tables.size())
    d.push_back("through the page database: " + std::to_string(reader.records.size()) + " table(s), a browser " +
                std::to_string(browser.tables.size()));
  for (size_t i = 0; i < reader.records.size() && i < browser.tables.size(); ++i) {
    const auto& records = reader.records[i];
    const auto& rows = browser.tables[i].rows;
    const std::string t = "through the page database: table " + std::to_string(i);
    if (records.size() != rows.size())
      d.push_back(t + ": " + std::to_string(records.size()) + " record(s), a browser " + std::to_string(rows.size()));
    for (size_t r = 0; r < records.size() && r < rows.size(); ++r) {
      std::vector<std::string> b = rows[r];
      TrimEmptyEnd(b);
      cellsOf(t + " record " + std::to_string(r), records[r], b);
    }
  }
  return d;
}

// The node process that runs oracle/tables.js.
class Oracle {
 public:
  // The one process of this test program, started when first asked for.
  static Oracle& Shared() {
    static Oracle oracle;
    return oracle;
  }
  // Empty when the oracle runs; else why not (no node, no parse5).
  const std::string& missing() const { return missing_; }

  // The browser's reading of each page (its text in the page's own character set, as the
  // reader is given it).
  std::vector<Reading> Read(const std::vector<std::string>& pages) {
    std::vector<Reading> out;
    if (!missing_.empty() || !broken_.empty())
      return std::vector<Reading>(pages.size(), failed(missing_.empty() ? broken_ : missing_));
    // One thread writes while this one reads: neither side's pipe fills up and stops the other.
    std::thread writer([&] {
      std::string batch;
      for (const std::string& p : pages) {
        batch += json(platform::html::DecodePage(p).text);
        batch += '\n';
        if (batch.size() > (1 << 16)) {
          writeAll(batch);
          batch.clear();
        }
      }
      writeAll(batch);
    });
    for (size_t i = 0; i < pages.size(); ++i) {
      std::optional<Reading> r = next();
      if (!r) {
        out.resize(pages.size(), failed("the oracle stopped"));
        break;
      }
      out.push_back(std::move(*r));
    }
    writer.join();
    return out;
  }
  Reading Read(const std::string& page) { return Read(std::vector<std::string>{page}).front(); }

  ~Oracle() {
    if (pid_ > 0) {
      ::close(in_);
      ::close(out_);
      int status;
      ::waitpid(pid_, &status, 0);
    }
  }

 private:
  Oracle() {
    ::signal(SIGPIPE, SIG_IGN);
    std::string node = onPath("node");
    if (node.empty()) node = onPath("nodejs");
    if (node.empty()) {
      missing_ = "node is not installed (Debian package nodejs)";
      return;
    }
    const std::string script = std::string(PELLANDOR_SOURCE_DIR) + "/tests/platform/html/oracle/tables.js";
    int toChild[2], fromChild[2];
    if (::pipe2(toChild, O_CLOEXEC) != 0 || ::pipe2(fromChild, O_CLOEXEC) != 0) {
      missing_ = "no pipe for node";
      return;
    }
    pid_ = ::fork();
    if (pid_ == 0) {
      ::dup2(toChild[0], 0);
      ::dup2(fromChild[1], 1);
      ::execl(node.c_str(), node.c_str(), script.c_str(), static_cast<char*>(nullptr));
      ::_exit(127);
    }
    ::close(toChild[0]);
    ::close(fromChild[1]);
    in_ = toChild[1];
    out_ = fromChild[0];
    // Without parse5 the tests skip; an oracle that fails to start fails them.
    std::string first;
    if (!readLine(first) || first != "ready") {
      if (first.rfind("no-parse5 ", 0) == 0)
        missing_ = first.substr(10);
      else
        broken_ = "the oracle did not start (" + first + ")";
    }
  }

  static Reading failed(const std::string& why) {
    Reading r;
    r.failure = why;
    return r;
  }

  static std::string onPath(const std::string& name) {
    const char* path = std::getenv("PATH");
    std::string dirs = path ? path : "/usr/bin:/bin";
    for (size_t at = 0; at <= dirs.size();) {
      size_t colon = dirs.find(':', at);
      if (colon == std::string::npos) colon = dirs.size();
      std::string candidate = dirs.substr(at, colon - at) + "/" + name;
      if (colon > at && ::access(candidate.c_str(), X_OK) == 0) return candidate;
      at = colon + 1;
    }
    return {};
  }

  static std::string json(std::string_view s) {
    std::string out = "\"";
    for (unsigned char c : s) {
      if (c == '"' || c == '\\') {
        out += '\\';
        out += char(c);
      } else if (c < 0x20) {
        char u[8];
        std::snprintf(u, sizeof u, "\\u%04x", c);
        out += u;
      } else {
        out += char(c);
      }
    }
    return out + "\"";
  }

  void writeAll(const std::string& s) {
    for (size_t at = 0; at < s.size();) {
      ssize_t w = ::write(in_, s.data() + at, s.size() - at);
      if (w <= 0) return;
      at += size_t(w);
    }
  }

  // One line of the oracle's output, within a minute.
  bool readLine(std::string& line) {
    line.clear();
    while (true) {
      size_t nl = buffer_.find('\n', taken_);
      if (nl != std::string::npos) {
        line = buffer_.substr(taken_, nl - taken_);
        taken_ = nl + 1;
        if (taken_ > (1 << 20)) {
          buffer_.erase(0, taken_);
          taken_ = 0;
        }
        return true;
      }
      pollfd p{out_, POLLIN, 0};
      if (::poll(&p, 1, 60000) <= 0) return false;
      char chunk[1 << 16];
      ssize_t n = ::read(out_, chunk, sizeof chunk);
      if (n <= 0) return false;
      buffer_.append(chunk, size_t(n));
    }
  }

  static std::vector<std::string> fields(const std::string& line) {
    std::vector<std::string> out;
    for (size_t i = 1; i < line.size(); ++i) {
      if (line[i] == '\t') {
        out.emplace_back();
      } else if (line[i] == '\\' && i + 1 < line.size()) {
        char e = line[++i];
        out.back() += e == 't' ? '\t' : e == 'n' ? '\n' : e == 'r' ? '\r' : e;
      } else {
        out.back() += line[i];
      }
    }
    return out;
  }

  std::optional<Reading> next() {
    std::string line;
    if (!readLine(line) || line != "P") return std::nullopt;
    Reading r;
    while (readLine(line)) {
      if (line.empty()) continue;
      std::vector<std::string> f = fields(line);
      switch (line[0]) {
        case 'E':
          return r;
        case 'I':
          r.title = f.empty() ? "" : f[0];
          break;
        case 'X':
          r.failure = f.empty() ? "?" : f[0];
          break;
        case 'T':
          r.tables.emplace_back();
          r.tables.back().caption = f.empty() ? "" : f[0];
          break;
        case 'H':
          if (!r.tables.empty()) r.tables.back().headings = f;
          break;
        case 'R':
          if (!r.tables.empty()) r.tables.back().rows.push_back(f);
          break;
      }
    }
    return std::nullopt;
  }

  pid_t pid_ = -1;
  int in_ = -1, out_ = -1;
  std::string buffer_;
  size_t taken_ = 0;
  std::string missing_, broken_;
};

// What sort of difference a line of Differences names: its words, without numbers and texts.
inline std::string KindOf(const std::string& difference) {
  std::string kind;
  bool quoted = false;
  for (size_t i = 0; i < difference.size(); ++i) {
    char c = difference[i];
    if (c == '\\' && quoted) {
      ++i;
      continue;
    }
    if (c == '"') quoted = !quoted;
    else if (quoted) continue;
    else if (c >= '0' && c <= '9') {
      if (kind.empty() || kind.back() != '#') kind += '#';
    } else
      kind += c;
  }
  return kind;
}

// The page cut into the pieces the shrinking drops: a tag, a comment ("<!-->" is one), a
// character reference, and a run of text or one character of it.
inline std::vector<std::string> Pieces(const std::string& s, bool runs) {
  std::vector<std::string> u;
  for (size_t i = 0; i < s.size();) {
    size_t e = i + 1;
    if (s[i] == '<') {
      size_t close = s.compare(i, 4, "<!--") == 0 ? s.find("-->", i + 2) : std::string::npos;
      e = close != std::string::npos ? close + 3 : std::min(s.size(), s.find('>', i) + 1);
      if (e <= i) e = s.size();
    } else if (s[i] == '&') {
      while (e < s.size() && e - i < 40 && (std::isalnum((unsigned char)s[e]) || s[e] == '#')) ++e;
      if (e < s.size() && s[e] == ';') ++e;
    } else if (runs) {
      while (e < s.size() && s[e] != '<' && s[e] != '&') ++e;
    } else {
      while (e < s.size() && ((unsigned char)s[e] & 0xC0) == 0x80) ++e;  // one character of UTF-8
    }
    u.push_back(s.substr(i, e - i));
    i = e;
  }
  return u;
}

// The smallest page, by dropping tags, comments, references and characters of text (delta
// debugging), on which `differs` still holds; `page` itself when nothing can go.
inline std::string Shrink(const std::string& page, const std::function<bool(const std::string&)>& differs,
                          size_t budget = 4000) {
  std::string best = page;
  for (bool runs : {true, false}) {
    std::vector<std::string> u = Pieces(best, runs);
    auto join = [&](size_t from, size_t to) {
      std::string s;
      for (size_t i = 0; i < u.size(); ++i)
        if (i < from || i >= to) s += u[i];
      return s;
    };
    size_t parts = 2;
    while (u.size() >= 2 && budget > 0) {
      size_t chunk = (u.size() + parts - 1) / parts;
      bool dropped = false;
      for (size_t from = 0; from < u.size() && budget > 0; from += chunk) {
        std::string candidate = join(from, from + chunk);
        --budget;
        if (!candidate.empty() && differs(candidate)) {
          best = candidate;
          u.erase(u.begin() + long(from), u.begin() + long(std::min(u.size(), from + chunk)));
          parts = std::max<size_t>(parts - 1, 2);
          dropped = true;
          break;
        }
      }
      if (!dropped) {
        if (parts >= u.size()) break;
        parts = std::min(u.size(), parts * 2);
      }
    }
  }
  return best;
}

// A page as a quoted text, a piece repeated many times written once with its count
// ("<div>"x300), so that deep pages stay readable.
inline std::string ShowPage(const std::string& page) {
  std::vector<std::string> u = Pieces(page, true);
  std::string out;
  for (size_t i = 0; i < u.size();) {
    size_t bestPeriod = 0, bestTimes = 1;
    for (size_t period = 1; period <= 8 && i + period <= u.size(); ++period) {
      size_t times = 1;
      while (i + (times + 1) * period <= u.size() &&
             std::equal(u.begin() + long(i), u.begin() + long(i + period), u.begin() + long(i + times * period)))
        ++times;
      if (times >= 4 && times * period > bestTimes * std::max<size_t>(bestPeriod, 1)) {
        bestPeriod = period;
        bestTimes = times;
      }
    }
    if (bestPeriod == 0) {
      out += Quoted(u[i]).substr(1, Quoted(u[i]).size() - 2);
      ++i;
      continue;
    }
    std::string unit;
    for (size_t k = 0; k < bestPeriod; ++k) unit += u[i + k];
    out += "\"+(" + Quoted(unit) + " x" + std::to_string(bestTimes) + ")+\"";
    i += bestPeriod * bestTimes;
  }
  out = "\"" + out + "\"";
  for (size_t at; (at = out.find("+\"\"+")) != std::string::npos;) out.erase(at, 3);
  if (out.rfind("\"\"+", 0) == 0) out.erase(0, 3);
  if (out.size() > 3 && out.compare(out.size() - 3, 3, "+\"\"") == 0) out.resize(out.size() - 3);
  return out;
}

}  // namespace browser_oracle
