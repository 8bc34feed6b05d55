#include "platform/html/TableReader.h"

#include <libxml/HTMLparser.h>
#include <libxml/parserInternals.h>

#include <algorithm>
#include <cstring>
#include <mutex>
#include <unordered_map>
#include <unordered_set>

#include "platform/html/PageText.h"

namespace platform::html {

namespace {

// ---------------------------------------------------------------------------------------------
// The markup scan ahead of the parser. It follows the parser's own reading of start tags, of
// script and style content and of comments closely enough to find the tags the parser will see.

bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }
bool isLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool isNameStart(char c) { return isLetter(c) || c == '_' || c == ':' || c == '.'; }
bool isNameChar(char c) { return isNameStart(c) || (c >= '0' && c <= '9') || c == '-'; }
char lower(char c) { return (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c; }

// Position of `word` (lower case) in t at or after `from`, compared without case; npos if none.
size_t findNoCase(std::string_view t, std::string_view word, size_t from) {
  while (true) {
    size_t p = t.find('<', from);
    if (p == std::string_view::npos || t.size() - p < word.size()) return std::string_view::npos;
    size_t k = 1;
    while (k < word.size() && lower(t[p + k]) == word[k]) ++k;
    if (k == word.size()) return p;
    from = p + 1;
  }
}

// The parser's name of an element: its first 100 name characters, lower-cased. Names are
// compared by a hash of that; two names that share a hash count as one (see EndTagFilter).
constexpr size_t kParserNameLength = 100;
constexpr uint64_t kHashStart = 1469598103934665603ULL;
constexpr uint64_t hashStep(uint64_t h, char c) {
  return (h ^ (unsigned char)((c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c)) * 1099511628211ULL;
}

constexpr uint64_t nameHash(std::string_view name) {
  uint64_t h = kHashStart;
  for (size_t k = 0; k < name.size() && k < kParserNameLength; ++k) h = hashStep(h, name[k]);
  return h;
}

constexpr uint64_t kScript = nameHash("script"), kStyle = nameHash("style"), kPlaintext = nameHash("plaintext");

struct StartTag {
  uint64_t name = 0;       // hash of the parser's name
  bool plaintext = false;  // the rest of the page is text
  size_t end = 0;          // just past the tag
  size_t attributes = 0;
  size_t keepEnd = 0;      // end of the last attribute kept
  size_t lastEnd = 0;      // end of the last attribute
  bool raw = false;        // script or style: its content is not markup
  bool style = false;
};

// The start tag at t[lt] ("<" and a letter).
StartTag scanStartTag(std::string_view t, size_t lt) {
  StartTag tag;
  const size_t n = t.size();
  size_t p = lt + 1;
  uint64_t h = kHashStart;
  for (size_t k = 0; p < n && isNameChar(t[p]); ++p, ++k)
    if (k < kParserNameLength) h = hashStep(h, t[p]);
  tag.name = h;
  // (The hash picks out the three names, the name itself confirms it.)
  auto is = [&](std::string_view word) {
    if (p - lt - 1 != word.size()) return false;
    for (size_t k = 0; k < word.size(); ++k)
      if (lower(t[lt + 1 + k]) != word[k]) return false;
    return true;
  };
  tag.style = h == kStyle && is("style");
  tag.raw = tag.style || (h == kScript && is("script"));
  tag.plaintext = h == kPlaintext && is("plaintext");
  while (p < n) {
    char c = t[p];
    if (c == '>') {
      tag.end = p + 1;
      return tag;
    }
    if (c == '/' && p + 1 < n && t[p + 1] == '>') {
      tag.end = p + 2;
      return tag;
    }
    if (isNameStart(c)) {
      while (p < n && isNameChar(t[p])) ++p;
      size_t q = p;
      while (q < n && isBlank(t[q])) ++q;
      if (q < n && t[q] == '=') {
        ++q;
        while (q < n && isBlank(t[q])) ++q;
        if (q < n && (t[q] == '"' || t[q] == '\'')) {
          size_t e = t.find(t[q], q + 1);
          p = e == std::string_view::npos ? n : e + 1;
        } else {
          while (q < n && !isBlank(t[q]) && t[q] != '>') ++q;
          p = q;
        }
      }
      ++tag.attributes;
      if (tag.attributes <= kMaxAttributes) tag.keepEnd = p;
      tag.lastEnd = p;
    } else {
      // Not an attribute name: the parser drops it up to a blank or the tag's end.
      while (p < n && !isBlank(t[p]) && t[p] != '>' && !(t[p] == '/' && p + 1 < n && t[p + 1] == '>')) ++p;
    }
    while (p < n && isBlank(t[p])) ++p;
  }
  tag.end = n;
  return tag;
}

// ---------------------------------------------------------------------------------------------
// The pass over the parser's elements.

enum class Tag : unsigned char {
  Other, Block, Table, Row, Cell, Caption, Title, Link, Break, Raw,
  Template,   // its content is no part of the page
  Foreign,    // svg and math: the elements inside are theirs, not the page's tables and links
  Plaintext,  // the rest of the page is its text
};

Tag classify(std::string_view name) {
  static const std::unordered_map<std::string_view, Tag> kTags = [] {
    std::unordered_map<std::string_view, Tag> m = {
        {"table", Tag::Table}, {"tr", Tag::Row},       {"td", Tag::Cell},
        {"th", Tag::Cell},     {"caption", Tag::Caption}, {"title", Tag::Title},
        {"a", Tag::Link},      {"br", Tag::Break},     {"script", Tag::Raw},
        {"style", Tag::Raw},   {"template", Tag::Template}, {"svg", Tag::Foreign},
        {"math", Tag::Foreign}, {"plaintext", Tag::Plaintext}};
    // Elements whose start and end separate words, as their own lines do in a browser.
    for (const char* b : {"address", "article", "aside", "blockquote", "body", "center", "dd",
                          "details", "dialog", "dir", "div", "dl", "dt", "fieldset",
                          "figcaption", "figure", "footer", "form", "frameset", "h1", "h2", "h3",
                          "h4", "h5", "h6", "header", "hgroup", "hr", "html", "legend", "li",
                          "listing", "main", "menu", "nav", "noframes", "ol", "optgroup",
                          "option", "p", "pre", "section", "select", "summary",
                          "tbody", "tfoot", "thead", "ul", "xmp"})
      m.emplace(b, Tag::Block);
    return m;
  }();
  auto it = kTags.find(name);
  return it == kTags.end() ? Tag::Other : it->second;
}

struct Frame {
  Tag tag;
  unsigned serial;  // the row or cell this element opened; 0 when it opened none
};

struct OpenTable {
  size_t index = 0;             // position in the page
  size_t rowCells = 0;          // cells of the row being read, kept in the table's lists
  bool rowOpen = false;
  unsigned rowSerial = 0;
  bool cellOpen = false;
  unsigned cellSerial = 0;
  TextBuffer cell;
  bool cellLink = false;        // the cell holds a link; `href` is its address
  std::string href;
  bool captionOpen = false, captionSeen = false;
  TextBuffer caption;
  bool haveHeadings = false;
};

class Reader {
 public:
  Reader(xmlParserCtxtPtr ctxt, std::string_view plaintext) : ctxt_(ctxt), plaintext_(plaintext) {}

  void start(const xmlChar* name, const xmlChar** atts) {
    if (stopped_) return;
    if (frames_.size() >= kMaxDepth) {
      // Deeper than the reader follows: the page ends here.
      stopped_ = true;
      page_.truncated = true;
      xmlStopParser(ctxt_);
      return;
    }
    Frame f{tagOf(name), 0};
    if (hidden_ > 0 || foreign_ > 0) {
      // Inside a template or svg or math, a table, a cell or a link is not the page's.
      switch (f.tag) {
        case Tag::Table:
        case Tag::Row:
        case Tag::Cell:
        case Tag::Caption:
        case Tag::Title:
        case Tag::Link:
          f.tag = Tag::Other;
          break;
        default:
          break;
      }
    }
    switch (f.tag) {
      case Tag::Table:  // (its end separates the words around it in an outer cell)
        open_.emplace_back();
        open_.back().index = page_.tables.size();
        page_.tables.emplace_back();
        break;
      case Tag::Row:
        if (!open_.empty()) {
          OpenTable& t = open_.back();
          endRow(t);
          t.rowOpen = true;
          f.serial = t.rowSerial = ++serial_;
        }
        break;
      case Tag::Cell:
        if (!open_.empty()) {
          OpenTable& t = open_.back();
          if (t.cellOpen) endCell(t);
          if (!t.rowOpen) {  // a cell outside any row starts a row of its own
            t.rowOpen = true;
            t.rowSerial = ++serial_;
          }
          t.cellOpen = true;
          f.serial = t.cellSerial = ++serial_;
        }
        break;
      case Tag::Caption:
        if (!open_.empty()) {
          OpenTable& t = open_.back();
          if (!t.cellOpen && !t.captionOpen && !t.captionSeen) {
            t.captionOpen = true;
            f.serial = 1;
          }
        }
        break;
      case Tag::Title:
        if (!inTitle_ && !titleSeen_) {
          inTitle_ = true;
          f.serial = 1;
        }
        break;
      case Tag::Link:
        if (!open_.empty() && open_.back().cellOpen && !open_.back().cellLink) {
          for (int i = 0; atts && atts[i]; i += 2) {
            if (std::strcmp(reinterpret_cast<const char*>(atts[i]), "href") == 0) {
              OpenTable& t = open_.back();
              t.cellLink = true;
              t.href = atts[i + 1] ? TrimAsciiSpace(reinterpret_cast<const char*>(atts[i + 1])) : "";
              break;
            }
          }
        }
        break;
      case Tag::Break:
      case Tag::Block:
        boundary();
        break;
      case Tag::Raw:
        ++raw_;
        break;
      case Tag::Template:
        ++hidden_;
        break;
      case Tag::Foreign:
        boundary();
        ++foreign_;
        break;
      case Tag::Plaintext:
        // The last tag the parser is given: the page's rest is this element's text.
        boundary();
        frames_.push_back(f);
        text(plaintext_);
        stopped_ = true;
        xmlStopParser(ctxt_);
        return;
      case Tag::Other:
        break;
    }
    frames_.push_back(f);
  }

  void end() {
    if (stopped_ || frames_.empty()) return;
    close();
  }

  void text(const xmlChar* ch, int len) {
    if (len > 0) text(std::string_view(reinterpret_cast<const char*>(ch), size_t(len)));
  }
  void text(std::string_view s) {
    if (raw_ > 0 || hidden_ > 0 || s.empty()) return;
    if (TextBuffer* b = sink()) b->append(s);
  }

  // Ends whatever the parser left open (its end of page, or the stop above).
  RawPage finish() {
    while (!frames_.empty()) close();
    page_.title = title_.take();
    return std::move(page_);
  }

 private:
  Tag tagOf(const xmlChar* name) {
    // Names come from the parser's dictionary: one pointer per name within a page.
    // A small table by pointer first: a page uses a few dozen names.
    size_t slot = (reinterpret_cast<uintptr_t>(name) >> 3) % kRecent;
    if (recentNames_[slot] == name) return recentTags_[slot];
    auto it = known_.find(name);
    if (it != known_.end()) {
      recentNames_[slot] = name;
      recentTags_[slot] = it->second;
      return it->second;
    }
    Tag t = classify(reinterpret_cast<const char*>(name));
    known_.emplace(name, t);
    recentNames_[slot] = name;
    recentTags_[slot] = t;
    return t;
  }

  TextBuffer* sink() {
    if (inTitle_) return &title_;
    if (open_.empty()) return nullptr;
    OpenTable& t = open_.back();
    if (t.cellOpen) return &t.cell;
    if (t.captionOpen) return &t.caption;
    return nullptr;  // text between a table's cells belongs to none of them
  }

  void boundary() {
    if (hidden_ > 0) return;
    if (TextBuffer* s = sink()) s->boundary();
  }

  void close() {
    Frame f = frames_.back();
    frames_.pop_back();
    switch (f.tag) {
      case Tag::Table: {
        OpenTable& t = open_.back();
        endRow(t);
        page_.tables[t.index].caption = t.caption.take();
        open_.pop_back();
        boundary();
        break;
      }
      case Tag::Row:
        if (!open_.empty() && open_.back().rowOpen && open_.back().rowSerial == f.serial) endRow(open_.back());
        break;
      case Tag::Cell:
        if (!open_.empty() && open_.back().cellOpen && open_.back().cellSerial == f.serial) endCell(open_.back());
        break;
      case Tag::Caption:
        if (f.serial && !open_.empty()) {
          open_.back().captionOpen = false;
          open_.back().captionSeen = true;
        }
        break;
      case Tag::Title:
        if (f.serial) {
          inTitle_ = false;
          titleSeen_ = true;
        }
        break;
      case Tag::Block:
        boundary();
        break;
      case Tag::Raw:
        --raw_;
        break;
      case Tag::Template:
        --hidden_;
        break;
      case Tag::Foreign:
        --foreign_;
        boundary();
        break;
      case Tag::Plaintext:
        boundary();
        break;
      default:
        break;
    }
  }

  void endCell(OpenTable& t) {
    RawTable& table = page_.tables[t.index];
    if (!t.haveHeadings) {
      // A heading is the cell's text alone, also when it holds a link.
      table.headings.add(t.cell.text());
    } else if (t.cellLink) {
      std::string text = t.cell.take();
      text += '#';
      text += t.href;
      text += '#';
      table.cells.add(text);
    } else {
      table.cells.add(t.cell.text());
    }
    t.cell.clear();
    ++t.rowCells;
    t.cellOpen = false;
    t.cellLink = false;
    t.href.clear();
  }

  void endRow(OpenTable& t) {
    if (t.cellOpen) endCell(t);
    if (!t.rowOpen) return;
    t.rowOpen = false;
    if (t.rowCells == 0) return;  // a row without cells is no row
    RawTable& table = page_.tables[t.index];
    table.fieldCount = std::max(table.fieldCount, t.rowCells);
    if (!t.haveHeadings)
      t.haveHeadings = true;
    else
      table.rowEnds.push_back(uint32_t(table.cells.size()));
    t.rowCells = 0;
  }

  xmlParserCtxtPtr ctxt_;
  RawPage page_;
  std::vector<Frame> frames_;
  std::vector<OpenTable> open_;  // the tables being read, the innermost last
  std::unordered_map<const xmlChar*, Tag> known_;
  static constexpr size_t kRecent = 64;
  const xmlChar* recentNames_[kRecent] = {};
  Tag recentTags_[kRecent] = {};
  TextBuffer title_;
  bool inTitle_ = false, titleSeen_ = false;
  bool stopped_ = false;
  std::string_view plaintext_;  // the text after a plaintext start tag
  int raw_ = 0, hidden_ = 0, foreign_ = 0;
  unsigned serial_ = 0;
};

Reader& readerOf(void* ctx) { return *static_cast<Reader*>(static_cast<xmlParserCtxtPtr>(ctx)->_private); }

void onStart(void* ctx, const xmlChar* name, const xmlChar** atts) { readerOf(ctx).start(name, atts); }
void onEnd(void* ctx, const xmlChar*) { readerOf(ctx).end(); }
void onText(void* ctx, const xmlChar* ch, int len) { readerOf(ctx).text(ch, len); }
void onRaw(void*, const xmlChar*, int) {}  // script and style content

}  // namespace

bool HasTag(std::string_view text) {
  for (size_t p = text.find('<'); p != std::string_view::npos; p = text.find('<', p + 1)) {
    if (p + 1 < text.size()) {
      char c = text[p + 1];
      if (isLetter(c) || c == '/' || c == '!' || c == '?') return true;
    }
  }
  return false;
}

namespace {

// Entity names that pages write without their ";" and browsers read all the same, longest
// first where one begins another; the upper-case spellings stand for the lower-case entity.
struct LegacyEntity {
  std::string_view name, entity;
};
constexpr LegacyEntity kLegacyEntities[] = {
    {"AElig", "AElig"}, {"AMP", "amp"}, {"Aacute", "Aacute"}, {"Acirc", "Acirc"}, {"Agrave", "Agrave"},
    {"Aring", "Aring"}, {"Atilde", "Atilde"}, {"Auml", "Auml"}, {"COPY", "copy"}, {"Ccedil", "Ccedil"},
    {"ETH", "ETH"}, {"Eacute", "Eacute"}, {"Ecirc", "Ecirc"}, {"Egrave", "Egrave"}, {"Euml", "Euml"},
    {"GT", "gt"}, {"Iacute", "Iacute"}, {"Icirc", "Icirc"}, {"Igrave", "Igrave"}, {"Iuml", "Iuml"},
    {"LT", "lt"}, {"Ntilde", "Ntilde"}, {"Oacute", "Oacute"}, {"Ocirc", "Ocirc"}, {"Ograve", "Ograve"},
    {"Oslash", "Oslash"}, {"Otilde", "Otilde"}, {"Ouml", "Ouml"}, {"QUOT", "quot"}, {"REG", "reg"},
    {"THORN", "THORN"}, {"Uacute", "Uacute"}, {"Ucirc", "Ucirc"}, {"Ugrave", "Ugrave"}, {"Uuml", "Uuml"},
    {"Yacute", "Yacute"}, {"aacute", "aacute"}, {"acirc", "acirc"}, {"acute", "acute"}, {"aelig", "aelig"},
    {"agrave", "agrave"}, {"amp", "amp"}, {"aring", "aring"}, {"atilde", "atilde"}, {"auml", "auml"},
    {"brvbar", "brvbar"}, {"ccedil", "ccedil"}, {"cedil", "cedil"}, {"cent", "cent"}, {"copy", "copy"},
    {"curren", "curren"}, {"deg", "deg"}, {"divide", "divide"}, {"eacute", "eacute"}, {"ecirc", "ecirc"},
    {"egrave", "egrave"}, {"eth", "eth"}, {"euml", "euml"}, {"frac12", "frac12"}, {"frac14", "frac14"},
    {"frac34", "frac34"}, {"gt", "gt"}, {"iacute", "iacute"}, {"icirc", "icirc"}, {"iexcl", "iexcl"},
    {"igrave", "igrave"}, {"iquest", "iquest"}, {"iuml", "iuml"}, {"laquo", "laquo"}, {"lt", "lt"},
    {"macr", "macr"}, {"micro", "micro"}, {"middot", "middot"}, {"nbsp", "nbsp"}, {"not", "not"},
    {"ntilde", "ntilde"}, {"oacute", "oacute"}, {"ocirc", "ocirc"}, {"ograve", "ograve"}, {"ordf", "ordf"},
    {"ordm", "ordm"}, {"oslash", "oslash"}, {"otilde", "otilde"}, {"ouml", "ouml"}, {"para", "para"},
    {"plusmn", "plusmn"}, {"pound", "pound"}, {"quot", "quot"}, {"raquo", "raquo"}, {"reg", "reg"},
    {"sect", "sect"}, {"shy", "shy"}, {"sup1", "sup1"}, {"sup2", "sup2"}, {"sup3", "sup3"},
    {"szlig", "szlig"}, {"thorn", "thorn"}, {"times", "times"}, {"uacute", "uacute"}, {"ucirc", "ucirc"},
    {"ugrave", "ugrave"}, {"uml", "uml"}, {"uuml", "uuml"}, {"yacute", "yacute"}, {"yen", "yen"},
    {"yuml", "yuml"}};

bool isAlnum(char c) { return isLetter(c) || (c >= '0' && c <= '9'); }

// The longest legacy name that begins `run`, by one look-up for each length a name can have.
// Names of at most eight characters, each packed into one 64-bit word and found by its hash,
// with a number for each.
class ShortNames {
 public:
  static constexpr size_t kLongest = 8;
  static uint64_t pack(std::string_view s) {  // 0 for a name that is empty or too long
    uint64_t key = 0;
    if (!s.empty() && s.size() <= kLongest) std::memcpy(&key, s.data(), s.size());
    return key;
  }
  void add(std::string_view name, int value) {
    uint64_t key = pack(name);
    if (key == 0 || count_ * 2 >= kSlots) return;
    size_t i = slot(key);
    while (keys_[i] != 0 && keys_[i] != key) i = (i + 1) % kSlots;
    if (keys_[i] == 0) ++count_;
    keys_[i] = key;
    values_[i] = value;
  }
  int find(uint64_t key) const {  // -1 when absent
    if (key == 0) return -1;
    for (size_t i = slot(key);; i = (i + 1) % kSlots) {
      if (keys_[i] == key) return values_[i];
      if (keys_[i] == 0) return -1;
    }
  }

 private:
  static constexpr size_t kSlots = 1024;
  static size_t slot(uint64_t key) { return size_t((key * 0x9E3779B97F4A7C15ULL) >> 54); }
  uint64_t keys_[kSlots] = {};
  int values_[kSlots] = {};
  size_t count_ = 0;
};

const LegacyEntity* longestLegacyPrefix(std::string_view run) {
  static const ShortNames byName = [] {
    ShortNames m;
    for (size_t i = 0; i < std::size(kLegacyEntities); ++i) m.add(kLegacyEntities[i].name, int(i));
    return m;
  }();
  constexpr size_t kLongest = 6;  // "Aacute", "brvbar", ...
  for (size_t n = std::min(run.size(), kLongest); n >= 2; --n) {
    int i = byName.find(ShortNames::pack(run.substr(0, n)));
    if (i >= 0) return &kLegacyEntities[i];
  }
  return nullptr;
}

// A copy of the text made only once something in it changes.
class Rewriter {
 public:
  Rewriter(std::string_view src, std::string& out) : src_(src), out_(out) {}
  void replace(size_t from, size_t to, std::string_view with) {
    if (!active_) {
      out_.clear();
      out_.reserve(src_.size() + 64);
      active_ = true;
    }
    out_.append(src_.substr(copied_, from - copied_));
    out_.append(with);
    copied_ = to;
  }
  std::string_view finish() { return finishAt(src_.size()); }
  // The text up to `end` only.
  std::string_view finishAt(size_t end) {
    if (!active_) return src_.substr(0, end);
    out_.append(src_.substr(copied_, end - copied_));
    return out_;
  }

 private:
  std::string_view src_;
  std::string& out_;
  size_t copied_ = 0;
  bool active_ = false;
};

// Entity references in the text between tags that the parser would leave as they stand: a
// legacy name without its ";" ("&nbsp", "&copy2") and the upper-case spellings ("&AMP;").
void fixEntities(std::string_view t, size_t from, size_t to, Rewriter& out) {
  const std::string_view span = t.substr(0, to);  // no search runs past the text's end
  for (size_t a = span.find('&', from); a != std::string_view::npos; a = span.find('&', a + 1)) {
    size_t e = a + 1;
    while (e < to && e - a <= 8 && isAlnum(t[e])) ++e;
    std::string_view run = t.substr(a + 1, e - a - 1);
    if (run.empty()) continue;
    bool closed = e < to && t[e] == ';';
    // A complete reference the parser knows is left to it.
    if (closed && ParserKnowsEntity(run)) continue;
    const LegacyEntity* best = longestLegacyPrefix(run);
    if (!best) continue;
    std::string with(best->entity);
    with += ';';
    out.replace(a + 1, a + 1 + best->name.size() + (closed && best->name.size() == run.size() ? 1 : 0), with);
  }
}

}  // namespace

bool ParserKnowsEntity(std::string_view name) {
  // The parser's own table, read once: every entity it knows stands for a character of its own,
  // so asking for each character up to the last it has finds them all.
  // (None has more than eight characters; any longer one would be found the slow way.)
  static std::unordered_set<std::string_view> longer;
  static const ShortNames known = [] {
    ShortNames names;
    for (unsigned v = 0; v <= 0x2FFF; ++v) {
      if (const htmlEntityDesc* d = htmlEntityValueLookup(v)) {
        std::string_view n(d->name);
        if (n.size() <= ShortNames::kLongest)
          names.add(n, 1);
        else
          longer.insert(n);
      }
    }
    return names;
  }();
  if (name.size() > ShortNames::kLongest) return longer.count(name) != 0;
  return known.find(ShortNames::pack(name)) > 0;
}

namespace {

// End tags that can close nothing are dropped before parsing: the parser looks for each end
// tag's element through all the elements open, so a page of stray end tags below deep nesting
// would cost depth times tags. An element can be open only when a start tag of its name came
// before; html, head, body and p may also be opened by the parser without a tag, so their end
// tags always go through.
class EndTagFilter {
 public:
  EndTagFilter() : always_{nameHash("html"), nameHash("head"), nameHash("body"), nameHash("p")} {}
  void started(uint64_t name) {
    if (name == last_) return;
    last_ = name;
    if (has(name)) return;
    if ((count_ + 1) * 2 > slots_.size()) {
      std::vector<uint64_t> old(std::max<size_t>(64, slots_.size() * 2), 0);
      old.swap(slots_);
      for (uint64_t k : old)
        if (k) place(k);
    }
    place(name);
    ++count_;
  }
  // From markup whose reading by the parser the scan does not follow, no more end tags are left
  // out: the elements it opens could be missed.
  void lostTrack() { lost_ = true; }
  bool mayClose(uint64_t name) const {
    if (lost_) return true;
    for (uint64_t a : always_)
      if (a == name) return true;
    return name == last_ || has(name);
  }

 private:
  uint64_t always_[4];
  // The names of the start tags seen, by open addressing (a name's hash is never 0).
  size_t slotOf(uint64_t k) const { return size_t(k >> 7) & (slots_.size() - 1); }
  bool has(uint64_t k) const {
    if (slots_.empty()) return false;
    for (size_t i = slotOf(k);; i = (i + 1) & (slots_.size() - 1)) {
      if (slots_[i] == k) return true;
      if (slots_[i] == 0) return false;
    }
  }
  void place(uint64_t k) {
    size_t i = slotOf(k);
    while (slots_[i] != 0) i = (i + 1) & (slots_.size() - 1);
    slots_[i] = k;
  }
  std::vector<uint64_t> slots_;
  size_t count_ = 0;
  uint64_t last_ = 0;  // the name of the latest start tag
  bool lost_ = false;
};

}  // namespace

std::string_view PrepareMarkup(std::string_view t, std::string& storage, size_t* plaintextAt) {
  if (plaintextAt) *plaintextAt = std::string_view::npos;
  Rewriter out(t, storage);
  EndTagFilter endTags;
  const size_t n = t.size();
  size_t text = 0;  // start of the text since the last tag
  size_t p = 0;
  while ((p = t.find('<', p)) != std::string_view::npos && p + 1 < n) {
    char c = t[p + 1];
    if (c == '!' && p + 3 < n && t[p + 2] == '-' && t[p + 3] == '-') {
      fixEntities(t, text, p, out);
      size_t e = t.find("-->", p + 4);
      if (e == std::string_view::npos) return out.finish();  // the rest of the page is a comment
      text = p = e + 3;
    } else if (isLetter(c)) {
      fixEntities(t, text, p, out);
      StartTag tag = scanStartTag(t, p);
      if (tag.attributes > kMaxAttributes) out.replace(tag.keepEnd, tag.lastEnd, "");
      endTags.started(tag.name);
      text = p = tag.end;
      if (tag.plaintext && plaintextAt) {
        // The parser reads no further: what follows is the element's text as it stands.
        *plaintextAt = p;
        return out.finishAt(p);
      }
      if (tag.raw) {
        // The parser reads script and style content up to its own end tag, except for end
        // tags at its very start, which it reads as markup.
        if (t.compare(p, 2, "</") == 0) endTags.lostTrack();
        size_t e = findNoCase(t, tag.style ? "</style" : "</script", p);
        if (e == std::string_view::npos) return out.finish();
        text = p = e;
      }
    } else if (c == '/' && p + 2 < n && isNameStart(t[p + 2])) {
      fixEntities(t, text, p, out);
      size_t e = t.find('>', p);
      if (e == std::string_view::npos) return out.finish();
      size_t q = p + 2;
      while (q < e && isNameChar(t[q])) ++q;
      if (!endTags.mayClose(nameHash(t.substr(p + 2, q - p - 2)))) {
        // Left out, unless the text on either side would then join into markup or a character
        // reference ("<" and "b>", "&am" and "p;"): there an empty comment stands in its place.
        size_t r = p;
        while (r > text && p - r < 40 && (isAlnum(t[r - 1]) || t[r - 1] == '#')) --r;
        bool joins = r > text && (t[r - 1] == '&' || t[p - 1] == '<' || p - r == 40);
        out.replace(p, e + 1, joins ? "<!---->" : "");
      }
      text = p = e + 1;
    } else if (c == '!' || c == '?') {
      fixEntities(t, text, p, out);
      size_t e = t.find('>', p);
      if (e == std::string_view::npos) return out.finish();
      // A document type without quotes ends at its first ">"; other declarations and
      // processing instructions the parser reads its own way.
      std::string_view decl = t.substr(p, e - p);
      bool doctype = decl.size() >= 9 && findNoCase(decl, "<!doctype", 0) == 0 &&
                     decl.find_first_of("\"'") == std::string_view::npos;
      if (!doctype) endTags.lostTrack();
      text = p = e + 1;
    } else {
      ++p;  // a "<" that opens nothing is text
    }
  }
  fixEntities(t, text, n, out);
  return out.finish();
}

RawPage ReadTables(std::string_view utf8) {
  static std::once_flag once;
  std::call_once(once, [] { xmlInitParser(); });

  std::string prepared;
  size_t plaintextAt = std::string_view::npos;
  std::string_view text = PrepareMarkup(utf8, prepared, &plaintextAt);

  // The parser reports its elements as it reads them, and the reader keeps only what it needs
  // of them: the tree a tree-building parse would make is never made, which is why the page is
  // read in one pass, why its size costs little memory, and why libxml2's limit on the depth of
  // a tree (which a tree-building parse can lift only with HTML_PARSE_HUGE) does not arise; the
  // reader's own bound, kMaxDepth, takes its place.
  htmlParserCtxtPtr ctxt = htmlCreateMemoryParserCtxt(text.data(), int(text.size()));
  if (!ctxt) return {};
  xmlSAXHandler sax;
  std::memset(&sax, 0, sizeof sax);
  sax.initialized = 1;  // the parser's own handler set, not the namespace-aware one
  sax.startElement = onStart;
  sax.endElement = onEnd;
  sax.characters = onText;
  sax.ignorableWhitespace = onText;
  sax.cdataBlock = onRaw;
  std::memcpy(ctxt->sax, &sax, sizeof sax);

  Reader reader(ctxt, plaintextAt == std::string_view::npos ? std::string_view() : utf8.substr(plaintextAt));
  ctxt->_private = &reader;
  ctxt->userData = ctxt;
  // Recovering from any markup, silent, never fetching. The text is UTF-8 already, whatever a
  // meta element of the page says; the parser keeps its implied html and body elements, which
  // make it close a table where the page goes on past it.
  htmlCtxtUseOptions(ctxt, HTML_PARSE_RECOVER | HTML_PARSE_NOERROR | HTML_PARSE_NOWARNING |
                               HTML_PARSE_NONET | HTML_PARSE_COMPACT | HTML_PARSE_IGNORE_ENC);
  xmlSwitchEncoding(ctxt, XML_CHAR_ENCODING_UTF8);
  htmlParseDocument(ctxt);
  htmlFreeParserCtxt(ctxt);
  return reader.finish();
}

}  // namespace platform::html
