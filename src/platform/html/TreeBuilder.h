// The page reader's tree construction: the tokens of a page placed as a browser places them
// (the insertion modes, the stack of open elements, the list of active formatting elements,
// foster parenting, foreign content), without building the tree. What it keeps of the tree is
// where each open element's text goes, and the tables, rows and cells it opens.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/html/PageText.h"
#include "platform/html/TableReader.h"
#include "platform/html/Tokenizer.h"

namespace platform::html {

// The depth past which a new element is placed beside the deepest one instead of inside it,
// as Chromium does: its parent is the element at this depth. Nothing is lost, and no text
// goes deeper than this.
constexpr size_t kMaxTreeDepth = 512;

class TreeBuilder {
 public:
  explicit TreeBuilder(RawPage& page) : page_(page) {}
  void setTokenizer(Tokenizer* t) { tokenizer_ = t; }

  void text(std::string_view s);
  void startTag(TagToken& t);
  void endTag(TagToken& t);
  void comment();
  void doctype(const DoctypeToken& d);
  void end();
  // True where "<![CDATA[" begins a CDATA section: inside svg or math.
  bool foreignContent() const;
  // True where a NUL in the text stands for U+FFFD: inside svg or math, but not at an
  // integration point, whose text is read as the page's own (and a NUL there is dropped).
  bool foreignText() const;

  enum class Mode : uint8_t {
    Initial, BeforeHtml, BeforeHead, InHead, InHeadNoscript, AfterHead, InBody, Text, InTable,
    InTableText, InCaption, InColumnGroup, InTableBody, InRow, InCell, InSelect, InSelectInTable,
    InTemplate, AfterBody, InFrameset, AfterFrameset, AfterAfterBody, AfterAfterFrameset
  };

 private:
  // Where an element's text goes.
  enum : uint32_t { kNowhere = 0, kHidden = 1, kTitle = 2, kFirstTableSink = 3 };
  enum Role : uint8_t { None, TableRole, RowRole, CellRole, CaptionRole, TitleRole };

  // Eight bytes, as a page may keep millions open.
  struct Element {
    uint32_t tag;
    uint32_t down : 13;   // how far below the next open element of this tag and name space
                          // stands: 0 when there is none, kFarBelow when too far (see farBelow_)
    uint32_t sink : 11;   // where the element's own text goes (for a table: where fostered text goes)
    uint32_t ns : 2;
    uint32_t role : 3;
    uint32_t listed : 1;  // it is in the list of active formatting elements
    uint32_t htmlPoint : 1;  // an HTML integration point: svg foreignObject, desc, title; some annotation-xml
    uint32_t : 1;
  };
  static constexpr uint32_t kFarBelow = (1u << 13) - 1;
  // The tables read at once (each a cell sink and a caption sink), so that every sink fits its
  // field; a table past these, which only a page nesting them deeper than the tree allows
  // could open, counts but holds nothing.
  static constexpr size_t kMostOpenTables = 1000;
  static_assert(kFirstTableSink + 2 * kMostOpenTables < (1u << 11));

  // A list in chunks, so that growing it never copies it: the stack of open elements, and the
  // lists that grow with the page's nesting, so that a page nested millions deep holds each
  // entry once.
  template <class T, size_t kShift = 10>
  class Chunked {
   public:
    size_t size() const { return size_; }
    bool empty() const { return size_ == 0; }
    T& operator[](size_t i) { return chunks_[i >> kShift][i & kMask]; }
    const T& operator[](size_t i) const { return chunks_[i >> kShift][i & kMask]; }
    T& back() { return (*this)[size_ - 1]; }
    const T& back() const { return (*this)[size_ - 1]; }
    void push(const T& e) {
      if ((size_ >> kShift) == chunks_.size()) chunks_.emplace_back(new T[kMask + 1]);
      (*this)[size_++] = e;
    }
    void append(const T* p, size_t n) {
      while (n) {
        if ((size_ >> kShift) == chunks_.size()) chunks_.emplace_back(new T[kMask + 1]);
        const size_t m = std::min(n, kMask + 1 - (size_ & kMask));
        std::copy(p, p + m, &(*this)[size_]);
        size_ += m, p += m, n -= m;
      }
    }
    void pop() { --size_; }
    void resize(size_t n) {
      while (size_ < n) push(T{});
      size_ = n;
    }
    // Inserting and erasing move the entries after them, one by one.
    void insert(size_t at, const T& e) {
      push(e);
      for (size_t i = size_ - 1; i > at; --i) (*this)[i] = (*this)[i - 1];
      (*this)[at] = e;
    }
    void erase(size_t at, size_t n = 1) {
      for (size_t i = at; i + n < size_; ++i) (*this)[i] = (*this)[i + n];
      size_ -= n;
    }

   private:
    static constexpr size_t kMask = (size_t(1) << kShift) - 1;
    std::vector<std::unique_ptr<T[]>> chunks_;
    size_t size_ = 0;
  };
  using Stack = Chunked<Element>;

  // Positions that do not decrease (on the stack, in the list of formatting elements), kept as
  // a stack of their own: each as its distance from the one below, in a byte, so that a list
  // as long as the stack takes a byte an entry.
  class Positions {
   public:
    bool empty() const { return steps_.empty(); }
    size_t size() const { return steps_.size(); }
    uint32_t back() const { return back_; }  // 0 when empty
    void push(uint32_t p) {
      const uint32_t step = p - back_;
      if (step < 255) {
        steps_.push(uint8_t(step + 1));
      } else {
        steps_.push(0);
        far_.push(back_);
      }
      back_ = p;
    }
    void pop() {
      const uint8_t step = steps_.back();
      steps_.pop();
      if (step) {
        back_ -= step - 1;
      } else {
        back_ = far_.back();
        far_.pop();
      }
    }

   private:
    Chunked<uint8_t> steps_;  // each distance + 1; 0: the one below is in far_
    Chunked<uint32_t> far_;
    uint32_t back_ = 0;
  };

  // The topmost open element of each name the reader does not know, per name space: an
  // open-addressing table of (name, position + 1), 8 bytes a slot, so that a page nesting
  // millions of different names holds each in little more than its slot.
  class OpenNames {
   public:
    uint32_t find(uint32_t tag) const {
      if (slots_.empty()) return 0;
      for (size_t i = home(tag);; i = next(i)) {
        if (slots_[i].tag == tag) return slots_[i].top;
        if (slots_[i].tag == kNoTag) return 0;
      }
    }
    uint32_t& slot(uint32_t tag) {
      if ((used_ + 1) * 4 > slots_.size() * 3) grow();
      size_t i = home(tag);
      while (slots_[i].tag != tag && slots_[i].tag != kNoTag) i = next(i);
      if (slots_[i].tag == kNoTag) {
        slots_[i] = {tag, 0};
        ++used_;
      }
      return slots_[i].top;
    }
    void erase(uint32_t tag) {
      if (slots_.empty()) return;
      size_t i = home(tag);
      while (slots_[i].tag != tag) {
        if (slots_[i].tag == kNoTag) return;
        i = next(i);
      }
      // Close the gap: move up each later entry of the run that may not stand past it.
      for (size_t j = next(i); slots_[j].tag != kNoTag; j = next(j))
        if (distance(home(slots_[j].tag), j) >= distance(i, j)) {
          slots_[i] = slots_[j];
          i = j;
        }
      slots_[i] = {kNoTag, 0};
      --used_;
    }

   private:
    struct Slot {
      uint32_t tag;  // kNoTag: empty (every name here is above the known tags)
      uint32_t top;
    };
    size_t next(size_t i) const { return i + 1 == slots_.size() ? 0 : i + 1; }
    size_t distance(size_t from, size_t to) const { return to >= from ? to - from : to + slots_.size() - from; }
    size_t home(uint32_t tag) const {
      const uint64_t mixed = (uint64_t(tag) * 0x9E3779B97F4A7C15ull) >> 32;
      return size_t((mixed * slots_.size()) >> 32);
    }
    // By half again, not double: while it grows the table is held twice, and that is the peak.
    void grow() {
      std::vector<Slot> old(slots_.empty() ? 16 : slots_.size() + slots_.size() / 2, Slot{kNoTag, 0});
      old.swap(slots_);
      used_ = 0;
      for (const Slot& s : old)
        if (s.tag != kNoTag) slot(s.tag) = s.top;
    }
    std::vector<Slot> slots_;
    size_t used_ = 0;
  };

  // An element in the list of active formatting elements. The markers are not entries: each is
  // where it stands in the list (see markers_).
  // Sixteen bytes, as a page may keep millions listed.
  static constexpr uint32_t kNoAttributes = UINT32_MAX;
  struct Formatting {
    uint32_t tag = kNoTag;
    uint32_t element = 0;                 // position + 1 on the stack; 0 when no longer open
    uint32_t attributes = 0;              // a hash of its attributes, a quick filter for the Noah's Ark clause
    uint32_t spelled = kNoAttributes;     // where its attributes stand in spelled_, when it has any
  };

  // What is read of a table while it is open.
  struct OpenTable {
    RawTable* record = nullptr;  // in page_.tables
    uint32_t rowCells = 0;
    bool rowOpen = false, cellOpen = false, cellLink = false, haveHeadings = false;
    bool captionOpen = false, captionSeen = false;
    TextBuffer cell, caption;
    std::string href;
    TextList headings, cells;
    std::vector<uint32_t> rowEnds;  // where each record ends in `cells`
    uint32_t fieldCount = 0;
  };

  // ---- the modes
  void process(Mode m, TagToken& t);
  void startIn(Mode m, TagToken& t);
  void endIn(Mode m, TagToken& t);
  void textIn(Mode m, std::string_view s);
  void endOfPage(Mode m);
  void startInBody(TagToken& t);
  void endInBody(TagToken& t);
  void anyOtherEndTagInBody(uint32_t tag);
  void startInForeign(TagToken& t);
  void endInForeign(TagToken& t);
  void startInTable(TagToken& t);
  void endInTable(TagToken& t);
  void startInSelect(TagToken& t);
  void endInSelect(TagToken& t);
  void startInHead(TagToken& t);
  void flushTableText();
  void endTemplate();
  bool useRulesOfMode() const;

  // ---- the stack and its scopes
  void insertHtml(uint32_t tag, const TagToken* t = nullptr);
  void removeAt(size_t position);
  void remap(size_t from, const std::vector<uint32_t>& newPositionOf);
  void insertForeign(const TagToken& t, Ns ns);
  void push(Element e, const TagToken* t);
  void pop();
  void popUntil(uint32_t tag);  // up to and including the topmost open HTML element of that tag
  void popUntilOneOf(std::initializer_list<uint32_t> tags);
  bool currentIs(uint32_t tag) const { return !stack_.empty() && stack_.back().ns == 0 && stack_.back().tag == tag; }
  bool isHtml(size_t i, uint32_t tag) const { return stack_[i].ns == 0 && stack_[i].tag == tag; }
  uint32_t topOf(uint32_t tag, Ns ns = Ns::Html) const;  // position + 1, 0 when not open
  uint32_t& topSlot(uint32_t tag, uint32_t ns);
  enum class Scope { Default, ListItem, Button, Table };
  bool inScope(uint32_t tag, Scope s = Scope::Default) const;
  bool inSelectScope(uint32_t tag) const;
  uint32_t scopeBoundary(Scope s) const;
  void generateImpliedEndTags(uint32_t except = kNoTag);
  void generateImpliedEndTagsThoroughly();
  void closeP();
  void closeCell();
  void clearBackTo(std::initializer_list<uint32_t> tags);
  void resetMode();
  static bool isSpecial(uint32_t tag, uint32_t ns);
  static bool isScopeBoundary(uint32_t tag, uint32_t ns);
  bool isHtmlIntegrationPoint(size_t i) const;
  bool isMathTextIntegrationPoint(size_t i) const;
  // Positions from `from` up: unlinked from the look-ups, then linked again after a change.
  void unlinkFrom(size_t from);
  void relinkFrom(size_t from);

  // ---- formatting elements
  void pushFormatting(const TagToken& t);
  void reconstructFormatting();
  void clearFormattingToMarker();
  void insertMarker();
  // The entries after the last marker counted again (1) or no longer (-1), where they are a
  // segment that goes uncounted while a marker stands over it.
  void countSegment(int by);
  // Where the entries after the last marker begin.
  size_t sinceMarker() const { return markers_.back(); }
  bool adoptionAgency(uint32_t tag);
  size_t listedEntryOf(uint32_t position) const;  // in formatting_; npos when none
  void removeFormatting(size_t entry);

  // ---- where text goes, and the tables
  uint32_t insertionSink(bool& beside) const;
  uint32_t childSink(size_t i) const;
  TextBuffer* buffer(uint32_t sink);
  void boundary(uint32_t sink) {
    if (TextBuffer* b = buffer(sink)) b->boundary();
  }
  void openTable(Element& e);
  void closeTable(const Element& e);
  void endRow(OpenTable& t);
  void endCell(OpenTable& t);
  OpenTable& topTable() { return *open_[openCount_ - 1]; }

  RawPage& page_;
  Tokenizer* tokenizer_ = nullptr;
  Mode mode_ = Mode::Initial, original_ = Mode::Initial;
  std::vector<Mode> templateModes_;
  Stack stack_;
  std::vector<uint32_t> tops_;                            // known tags: per tag and name space
  OpenNames otherTops_[3];                                // any other name, per name space
  Chunked<uint32_t> farBelow_;                            // the next one down of each element too far above it
  Positions specials_;                                    // positions of the special elements
  Positions boundaries_;                                  // positions of the scope boundaries
  Positions listStops_;                                   // special elements but address, div and p
  Positions foreignRuns_;                                 // where each run of svg or math elements begins
  uint32_t topHtml() const;                               // position + 1 of the topmost HTML element
  Chunked<Formatting, 8> formatting_;                     // (small blocks: most pages keep a few)
  Positions markers_;                                     // for each marker, the entries before it
  // The number of the last marker, which the entries after it are counted under: no entries of
  // an earlier marker of that number are left when it is set.
  uint32_t lastMarker() const { return uint32_t(markers_.size()); }
  // How many entries of a tag (or of a tag and its attributes) follow the last marker.
  std::unordered_map<uint64_t, uint32_t> listed_;
  static uint64_t keyOf(uint32_t marker, uint32_t tag, uint32_t attributes = 0, bool withAttributes = false);
  void countListed(const Formatting& f, int by);  // an entry after the last marker
  // The attributes of the listed elements that have any, each entry's as a length and then
  // its attributes (href first, the others by name), each a length and the name, a length and
  // the value; the lengths take a byte each below 128.
  Chunked<char, 12> spelled_;
  void spell(const TagToken& t);  // appended to spelled_
  size_t spelledEnd(size_t at) const;  // where the entry spell() wrote at `at` ends
  bool sameAttributes(const Formatting& a, const Formatting& b) const;
  std::string_view spelledOf(const Formatting& f, std::string& scratch) const;
  std::vector<uint32_t> spellOrder_;
  uint32_t head_ = 0, form_ = 0;                          // position + 1 of the head and form elements
  bool formPointerSet_ = false;                           // the form element pointer is set
  bool headSeen_ = false;
  bool framesetOk_ = true, quirks_ = false, fostering_ = false;
  bool skipNewline_ = false;                              // after pre, listing, textarea
  // Block elements taken off the stack while elements above them stayed open (a form at its
  // end tag): where they stood, and where their end's word break goes.
  std::vector<std::pair<uint32_t, uint32_t>> endsLater_;
  std::string tableText_;
  bool tableTextSpaceOnly_ = true;
  std::vector<std::unique_ptr<OpenTable>> open_;
  size_t openCount_ = 0;
  TextBuffer title_;
  bool titleSeen_ = false;
  bool titleInBody_ = false;  // the page's title element is the body's, not the head's
};

}  // namespace platform::html
