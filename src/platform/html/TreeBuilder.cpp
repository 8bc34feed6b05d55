/*
 * Turns the tokenizer's tokens into the tables and title of a RawPage by following the HTML tree
 * construction rules with a stack of open elements and no tree. A token comes in through doctype,
 * comment, text, startTag or endTag, is routed by the name space of the current element and then
 * by the insertion mode, and ends as pushes and pops on the stack. An element carries a sink, the
 * number of the buffer its text goes to, and a role by which pop closes a table, row, cell or
 * caption. The positions kept in the tops, the boundary lists and the formatting entries are
 * one-based, so that 0 means none, and they must be relinked or remapped when elements move. end()
 * has to come last: it closes what is still open and hands over the title.
 */
#include "platform/html/TreeBuilder.h"

#include <algorithm>

namespace platform::html {

namespace {

// The name spaces as plain numbers, in the order of Ns in Tags.h. insertForeign and topOf cast
// from one to the other and topSlot uses the number as an index, so the two must keep the same
// order.
constexpr uint32_t kHtml = 0, kSvg = 1, kMath = 2;

// HTML's own white space. A vertical tab or a no-break space is not among it and so counts as real
// text, which can open the body or be moved out of a table.
bool isSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f'; }

// Gives s.size() when the text is nothing but spaces, and 0 for an empty one; textIn compares the
// result with the size to tell the two cases apart.
size_t leadingSpace(std::string_view s) {
  size_t i = 0;
  while (i < s.size() && isSpace(s[i])) ++i;
  return i;
}

// An empty text counts as all space.
bool allSpace(std::string_view s) { return leadingSpace(s) == s.size(); }

// Only a is folded to lower case, so b must be written in lower case already: "HTML" equals "html"
// here, but "html" does not equal "HTML".
bool lowerEquals(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    char c = a[i];
    if (c >= 'A' && c <= 'Z') c = char(c + 32);
    if (c != b[i]) return false;
  }
  return true;
}

// The prefix must be in lower case, as for lowerEquals; the size is tested first so that substr
// gives a piece as long as the prefix.
bool startsWithLower(std::string_view s, std::string_view prefix) {
  return s.size() >= prefix.size() && lowerEquals(s.substr(0, prefix.size()), prefix);
}

// FNV-1a over the bytes. The start value is a parameter so that hashes can be chained:
// pushFormatting feeds the hash of an attribute's name into that of its value.
uint64_t hash64(std::string_view s, uint64_t h = 1469598103934665603ULL) {
  for (char c : s) h = (h ^ (unsigned char)c) * 1099511628211ULL;
  return h;
}

// Elements whose start and end separate the words of a cell, as their own lines do in a browser.
struct BlockTags {
  // Indexed by tag number, so that a lookup is one read instead of a search through the list
  // below.
  bool is[kKnownTags] = {};
  BlockTags() {
    for (uint32_t t : {k_address, k_article, k_aside, k_blockquote, k_body, k_center, k_dd, k_details, k_dialog,
                       k_dir, k_div, k_dl, k_dt, k_fieldset, k_figcaption, k_figure, k_footer, k_form, k_frameset,
                       k_h1, k_h2, k_h3, k_h4, k_h5, k_h6, k_header, k_hgroup, k_hr, k_html, k_legend, k_li,
                       k_listing, k_main, k_menu, k_nav, k_noframes, k_ol, k_optgroup, k_option, k_p, k_pre,
                       k_section, k_select, k_summary, k_tbody, k_tfoot, k_thead, k_ul, k_xmp, k_br, k_plaintext,
                       k_search})
      is[t] = true;
  }
};
const BlockTags kBlocks;

// The range is tested first: a name outside the known tags has a number of kKnownTags or more,
// which would read past the table.
bool isBlock(uint32_t tag) { return tag < kKnownTags && kBlocks.is[tag]; }

// Compares numbers alone. An svg title and an HTML title have the same tag number, so a caller to
// whom the difference matters has to test the name space itself.
bool oneOf(uint32_t tag, std::initializer_list<uint32_t> tags) {
  for (uint32_t t : tags)
    if (t == tag) return true;
  return false;
}

// Relies on h1 to h6 standing next to each other, in this order, in the tag list of Tags.h.
bool isHeading(uint32_t t) { return t >= k_h1 && t <= k_h6; }

// Written in lower case, as startsWithLower needs, and cut off before the language, so that
// "-//IETF//DTD HTML//EN" matches "-//ietf//dtd html//" whatever language follows.
constexpr std::string_view kQuirkyPublicPrefixes[] = {
    "+//silmaril//dtd html pro v0r11 19970101//", "-//as//dtd html 3.0 aswedit + extensions//",
    "-//advasoft ltd//dtd html 3.0 aswedit + extensions//", "-//ietf//dtd html 2.0 level 1//",
    "-//ietf//dtd html 2.0 level 2//", "-//ietf//dtd html 2.0 strict level 1//",
    "-//ietf//dtd html 2.0 strict level 2//", "-//ietf//dtd html 2.0 strict//", "-//ietf//dtd html 2.0//",
    "-//ietf//dtd html 2.1e//", "-//ietf//dtd html 3.0//", "-//ietf//dtd html 3.2 final//",
    "-//ietf//dtd html 3.2//", "-//ietf//dtd html 3//", "-//ietf//dtd html level 0//",
    "-//ietf//dtd html level 1//", "-//ietf//dtd html level 2//", "-//ietf//dtd html level 3//",
    "-//ietf//dtd html strict level 0//", "-//ietf//dtd html strict level 1//",
    "-//ietf//dtd html strict level 2//", "-//ietf//dtd html strict level 3//", "-//ietf//dtd html strict//",
    "-//ietf//dtd html//", "-//metrius//dtd metrius presentational//",
    "-//microsoft//dtd internet explorer 2.0 html strict//", "-//microsoft//dtd internet explorer 2.0 html//",
    "-//microsoft//dtd internet explorer 2.0 tables//", "-//microsoft//dtd internet explorer 3.0 html strict//",
    "-//microsoft//dtd internet explorer 3.0 html//", "-//microsoft//dtd internet explorer 3.0 tables//",
    "-//netscape comm. corp.//dtd html//", "-//netscape comm. corp.//dtd strict html//",
    "-//o'reilly and associates//dtd html 2.0//", "-//o'reilly and associates//dtd html extended 1.0//",
    "-//o'reilly and associates//dtd html extended relaxed 1.0//",
    "-//sq//dtd html 2.0 hotmetal + extensions//",
    "-//softquad software//dtd hotmetal pro 6.0::19990601::extensions to html 4.0//",
    "-//softquad//dtd hotmetal pro 4.0::19971010::extensions to html 4.0//",
    "-//spyglass//dtd html 2.0 extended//", "-//sun microsystems corp.//dtd hotjava html//",
    "-//sun microsystems corp.//dtd hotjava strict html//", "-//w3c//dtd html 3 1995-03-24//",
    "-//w3c//dtd html 3.2 draft//", "-//w3c//dtd html 3.2 final//", "-//w3c//dtd html 3.2//",
    "-//w3c//dtd html 3.2s draft//", "-//w3c//dtd html 4.0 frameset//", "-//w3c//dtd html 4.0 transitional//",
    "-//w3c//dtd html experimental 19960712//", "-//w3c//dtd html experimental 970421//",
    "-//w3c//dtd w3 html//", "-//w3o//dtd w3 html 3.0//", "-//webtechs//dtd mozilla html 2.0//",
    "-//webtechs//dtd mozilla html//"};

// Decides quirks mode from the document type. In this file the answer matters in one place: a
// table start tag closes an open paragraph only when the page is not in quirks mode.
bool quirky(const DoctypeToken& d) {
  // The tokenizer has already put the name in lower case, so a plain comparison will do.
  if (d.forceQuirks || d.name != "html") return true;
  if (d.hasPublic) {
    const std::string& p = d.publicId;
    if (lowerEquals(p, "-//w3o//dtd w3 html strict 3.0//en//") || lowerEquals(p, "-/w3c/dtd html 4.0 transitional/en") ||
        lowerEquals(p, "html"))
      return true;
    for (std::string_view prefix : kQuirkyPublicPrefixes)
      if (startsWithLower(p, prefix)) return true;
    // These two are quirky only when no system identifier follows: the transitional 4.01
    // identifier alone gives quirks mode, the same one with a system identifier does not.
    if (!d.hasSystem && (startsWithLower(p, "-//w3c//dtd html 4.01 frameset//") ||
                         startsWithLower(p, "-//w3c//dtd html 4.01 transitional//")))
      return true;
  }
  return d.hasSystem && lowerEquals(d.systemId, "http://www.ibm.com/data/dtd/v11/ibmxhtml1-transitional.dtd");
}

}  // namespace

// ---- the stack --------------------------------------------------------------------------------

bool TreeBuilder::isSpecial(uint32_t tag, uint32_t ns) {
  // In svg and math only these few stop a search down the stack. The three of svg are also the
  // ones insertForeign marks as HTML integration points.
  if (ns == kSvg) return oneOf(tag, {k_foreignobject, k_desc, k_title});
  if (ns == kMath) return oneOf(tag, {k_mi, k_mo, k_mn, k_ms, k_mtext, k_annotation_xml});
  return oneOf(tag, {k_address, k_applet, k_area, k_article, k_aside, k_base, k_basefont, k_bgsound,
                     k_blockquote, k_body, k_br, k_button, k_caption, k_center, k_col, k_colgroup, k_dd,
                     k_details, k_dir, k_div, k_dl, k_dt, k_embed, k_fieldset, k_figcaption, k_figure,
                     k_footer, k_form, k_frame, k_frameset, k_h1, k_h2, k_h3, k_h4, k_h5, k_h6, k_head,
                     k_header, k_hgroup, k_hr, k_html, k_iframe, k_img, k_input, k_keygen, k_li, k_link,
                     k_listing, k_main, k_marquee, k_menu, k_meta, k_nav, k_noembed, k_noframes,
                     k_noscript, k_object, k_ol, k_p, k_param, k_plaintext, k_pre, k_script, k_search,
                     k_section, k_select, k_source, k_style, k_summary, k_table, k_tbody, k_td,
                     k_template, k_textarea, k_tfoot, k_th, k_thead, k_title, k_tr, k_track, k_ul, k_wbr,
                     k_xmp});
}

// Outside HTML the special elements are also the boundaries, so that an end tag inside a
// foreignobject cannot close a paragraph that stands around the svg.
bool TreeBuilder::isScopeBoundary(uint32_t tag, uint32_t ns) {
  if (ns != kHtml) return isSpecial(tag, ns);
  return oneOf(tag, {k_applet, k_caption, k_html, k_table, k_td, k_th, k_marquee, k_object, k_template});
}

// The one-based position of the topmost open element of this tag and name space, as a reference to
// be written to; 0 when none is open. Known tags share one flat array of three slots to a tag,
// made at first use, in which an svg title stands at k_title * 3 + 1. Other names have a table for
// each name space.
uint32_t& TreeBuilder::topSlot(uint32_t tag, uint32_t ns) {
  if (tag < kKnownTags) {
    if (tops_.empty()) tops_.assign(size_t(kKnownTags) * 3, 0);
    return tops_[size_t(tag) * 3 + ns];
  }
  return otherTops_[ns].slot(tag);
}

// The reading side of topSlot. It makes no slots, so it has to answer 0 itself while the array
// does not exist yet.
uint32_t TreeBuilder::topOf(uint32_t tag, Ns ns) const {
  if (tag < kKnownTags) return tops_.empty() ? 0 : tops_[size_t(tag) * 3 + uint32_t(ns)];
  return otherTops_[uint32_t(ns)].find(tag);
}

// The position of the topmost HTML element. When the current element is foreign, that is the one
// just below the run of foreign elements it belongs to: with html, body, svg, g the run begins at
// 3, so the answer is 2.
uint32_t TreeBuilder::topHtml() const {
  if (stack_.empty()) return 0;
  if (stack_.back().ns == kHtml) return uint32_t(stack_.size());
  return foreignRuns_.empty() ? 0 : foreignRuns_.back() - 1;
}

// Enters the elements from index `from` up into the tops and the boundary lists. It must go from
// the bottom up, since those lists grow with the stack, and the elements below `from` must be
// linked while none from there on is.
void TreeBuilder::relinkFrom(size_t from) {
  for (size_t i = from; i < stack_.size(); ++i) {
    Element& e = stack_[i];
    uint32_t& top = topSlot(e.tag, e.ns);
    const uint32_t p = uint32_t(i + 1);
    // `down` is the distance to the next lower element of the same tag and name space, 0 without
    // one. With a div at 3 and a new one at 7 it is 4, and the top moves from 3 to 7. A distance
    // too large for the field is stored as kFarBelow, with the real position kept in farBelow_.
    if (!top) {
      e.down = 0;
    } else if (p - top < kFarBelow) {
      e.down = p - top;
    } else {
      e.down = kFarBelow;
      farBelow_.push(top);
    }
    top = p;
    if (isSpecial(e.tag, e.ns)) {
      specials_.push(uint32_t(i + 1));
      // The list stops are the special elements without address, div and p, which a new li, dd or
      // dt looks through when it seeks the item it ends.
      if (e.ns != kHtml || !oneOf(e.tag, {k_address, k_div, k_p})) listStops_.push(uint32_t(i + 1));
    }
    if (isScopeBoundary(e.tag, e.ns)) boundaries_.push(uint32_t(i + 1));
    // Only the lowest element of a run of foreign ones is noted; topHtml takes the HTML element
    // right below it.
    if (e.ns != kHtml && (i == 0 || stack_[i - 1].ns == kHtml)) foreignRuns_.push(uint32_t(i + 1));
  }
}

// The reverse of relinkFrom, from the top down, because farBelow_ and the boundary lists give back
// their last entry first. The stack itself is left alone, so this has to run before its elements
// are popped, shifted or cut off.
void TreeBuilder::unlinkFrom(size_t from) {
  for (size_t i = stack_.size(); i-- > from;) {
    const Element& e = stack_[i];
    const uint32_t p = uint32_t(i + 1);
    uint32_t below = e.down == 0 ? 0 : p - e.down;
    // The distance was too large to store: the position is the last one put into farBelow_ and
    // replaces what was worked out above.
    if (e.down == kFarBelow) {
      below = farBelow_.back();
      farBelow_.pop();
    }
    if (e.tag < kKnownTags) {
      topSlot(e.tag, e.ns) = below;
    } else {
      // An unknown name that is no longer open loses its slot, so that a page with millions of
      // different names does not keep one for each.
      if (below)
        otherTops_[e.ns].slot(e.tag) = below;
      else
        otherTops_[e.ns].erase(e.tag);
    }
    if (!specials_.empty() && specials_.back() == p) specials_.pop();
    if (!listStops_.empty() && listStops_.back() == p) listStops_.pop();
    if (!boundaries_.empty() && boundaries_.back() == p) boundaries_.pop();
    if (!foreignRuns_.empty() && foreignRuns_.back() == p) foreignRuns_.pop();
  }
}

// The element's tag and name space must be final by now: the tops and lists are filled from them,
// and unlinkFrom looks them up again when the element leaves.
void TreeBuilder::push(Element e, const TagToken* t) {
  stack_.push(e);
  relinkFrom(stack_.size() - 1);
  (void)t;
}

// The position of the nearest element that ends the search in scope s. With html 1, body 2, p 3
// and button 4, the default boundary is 1 and the button boundary is 4, so the p is in default
// scope but not in button scope.
uint32_t TreeBuilder::scopeBoundary(Scope s) const {
  switch (s) {
    case Scope::Default:
      return boundaries_.empty() ? 0 : boundaries_.back();
    case Scope::ListItem:
      return std::max({scopeBoundary(Scope::Default), topOf(k_ol), topOf(k_ul)});
    case Scope::Button:
      return std::max(scopeBoundary(Scope::Default), topOf(k_button));
    case Scope::Table:
      return std::max({topOf(k_html), topOf(k_table), topOf(k_template)});
  }
  return 0;
}

bool TreeBuilder::inScope(uint32_t tag, Scope s) const {
  uint32_t t = topOf(tag);
  // Equality counts as in scope, because a tag can be its own boundary: the topmost table is both
  // the element sought and the end of table scope.
  return t != 0 && t >= scopeBoundary(s);
}

// Select scope works the other way round: everything but option and optgroup ends it. The walk
// therefore stops at the first other element, and no list of boundaries is needed.
bool TreeBuilder::inSelectScope(uint32_t tag) const {
  for (size_t i = stack_.size(); i-- > 0;) {
    const Element& e = stack_[i];
    if (e.ns == kHtml && e.tag == tag) return true;
    if (!(e.ns == kHtml && (e.tag == k_option || e.tag == k_optgroup))) return false;
  }
  return false;
}

// Closes the current element together with what its role stands for. The element is copied first,
// since its text and table are finished after it has left the stack. The stack must not be empty.
void TreeBuilder::pop() {
  const size_t pos = stack_.size() - 1;
  const Element e = stack_.back();
  unlinkFrom(pos);
  if (e.listed) {
    // The entry stays in the formatting list with position 0, which tells reconstructFormatting to
    // open the element again before the next text.
    size_t k = listedEntryOf(uint32_t(pos + 1));
    if (k != std::string::npos) formatting_[k].element = 0;
  }
  // Only the position is forgotten. formPointerSet_ stays, so a form closed along with its parent
  // still keeps a second form out until a form end tag comes.
  if (form_ == pos + 1) form_ = 0;
  if (head_ == pos + 1) head_ = 0;
  stack_.pop();
  switch (e.role) {
    case TableRole:
      closeTable(e);
      break;
    case RowRole:
      if (openCount_) endRow(topTable());
      break;
    case CellRole:
      if (openCount_ && topTable().cellOpen) endCell(topTable());
      break;
    case CaptionRole:
      if (openCount_) topTable().captionOpen = false;
      break;
    default:
      break;
  }
  // The end of a block separates words just as its start did in insertHtml, and in the same sink.
  if (e.ns == kHtml && isBlock(e.tag)) boundary(e.sink);
  if ((e.ns == kSvg && e.tag == k_svg) || (e.ns == kMath && e.tag == k_math)) boundary(e.sink);
  // Elements that removeAt took from under others end here: one removed from index 5 ends when
  // five or fewer elements are left.
  while (!endsLater_.empty() && stack_.size() <= endsLater_.back().first) {
    boundary(endsLater_.back().second);
    endsLater_.pop_back();
  }
}

// Takes the element at a zero-based index off the stack while those above it stay open. On top of
// the stack that is a plain pop, which also closes what its role stands for.
void TreeBuilder::removeAt(size_t position) {
  if (position + 1 == stack_.size()) {
    pop();
    return;
  }
  // (Only the head element, after it was pushed again, and a form element end up here.)
  std::vector<uint32_t> to(stack_.size() - position);
  // Everything above moves down by one. With position 2 and five elements, the one at index 3,
  // one-based 4, gets to[1] = 3.
  for (size_t i = position + 1; i < stack_.size(); ++i) to[i - position] = uint32_t(i);  // position+1 of i-1... see remap
  // The order is fixed: unlink while the elements stand in their old places, shift them, then link
  // them again in the new ones.
  unlinkFrom(position);
  Element removed = stack_[position];
  for (size_t i = position + 1; i < stack_.size(); ++i) stack_[i - 1] = stack_[i];
  stack_.pop();
  relinkFrom(position);
  // The formatting entries still hold the old positions here, so this search has to come before
  // remap.
  if (removed.listed) {
    size_t k = listedEntryOf(uint32_t(position + 1));
    if (k != std::string::npos) formatting_[k].element = 0;
  }
  // Makes remap clear whatever still points at the removed element, form_ and head_ included.
  to[0] = 0;
  remap(position, to);
  // The element ends where the last of what it holds ends: when the stack is back to below it.
  if (removed.ns == kHtml && isBlock(removed.tag)) endsLater_.push_back({uint32_t(position), uint32_t(removed.sink)});
}

// Positions on the stack from `from` on have moved: the element at old position from + k is
// now at newPositionOf[k] - 1 (0: no longer open).
void TreeBuilder::remap(size_t from, const std::vector<uint32_t>& to) {
  // Changes only positions that lie in the part that moved. With from = 4, position 5 becomes
  // to[0], while 4 and below, and the 0 that means none, stay as they are.
  auto fix = [&](uint32_t& p) {
    if (p > from && p - 1 - from < to.size()) p = to[p - 1 - from];
  };
  // All entries are mapped, also those before the last marker, whose elements may stand in the
  // part that moved.
  for (size_t k = 0; k < formatting_.size(); ++k) fix(formatting_[k].element);
  fix(form_);
  fix(head_);
}

// Pops up to and including the topmost element of the tag, whatever stands above it, and does
// nothing when none is open. It knows no scopes: a caller that must not cross a table or a cell
// has to test inScope first.
void TreeBuilder::popUntil(uint32_t tag) {
  uint32_t t = topOf(tag);
  if (!t) return;
  while (stack_.size() >= t) pop();
}

// Stops at whichever of the tags is open highest on the stack, which is popped as well.
void TreeBuilder::popUntilOneOf(std::initializer_list<uint32_t> tags) {
  uint32_t t = 0;
  for (uint32_t tag : tags) t = std::max(t, topOf(tag));
  if (!t) return;
  while (stack_.size() >= t) pop();
}

// Pops elements whose end tags may be left out, until another element or one of the tag `except`
// is on top. Such an element ends the loop even when more of the kind lie below it.
void TreeBuilder::generateImpliedEndTags(uint32_t except) {
  while (!stack_.empty()) {
    const Element& e = stack_.back();
    if (e.ns != kHtml || e.tag == except ||
        !oneOf(e.tag, {k_dd, k_dt, k_li, k_optgroup, k_option, k_p, k_rb, k_rp, k_rt, k_rtc}))
      return;
    pop();
  }
}

// The wider form for the end of a template, which may also leave table sections, rows, cells and
// captions open.
void TreeBuilder::generateImpliedEndTagsThoroughly() {
  while (!stack_.empty()) {
    const Element& e = stack_.back();
    if (e.ns != kHtml || !oneOf(e.tag, {k_caption, k_colgroup, k_dd, k_dt, k_li, k_optgroup, k_option, k_p, k_rb,
                                        k_rp, k_rt, k_rtc, k_tbody, k_td, k_tfoot, k_th, k_thead, k_tr}))
      return;
    pop();
  }
}

// Ends the nearest paragraph along with what stands in it. Callers make sure that one is in button
// scope, or insert one first as the p end tag does.
void TreeBuilder::closeP() {
  generateImpliedEndTags(k_p);
  popUntil(k_p);
}

// Ends a cell that another tag closes for it. A td or th must be in table scope. The list is
// cleared back to the marker that startIn set when it opened the cell, so formatting begun in the
// cell does not reach the next one.
void TreeBuilder::closeCell() {
  generateImpliedEndTags();
  popUntilOneOf({k_td, k_th});
  clearFormattingToMarker();
  mode_ = Mode::InRow;
}

// Leaves the element it finds open; callers that want it closed pop once more. html and template
// stop it too, so it does not empty the stack or leave a template.
void TreeBuilder::clearBackTo(std::initializer_list<uint32_t> tags) {
  while (!stack_.empty()) {
    const Element& e = stack_.back();
    if (e.ns == kHtml && (e.tag == k_html || e.tag == k_template || oneOf(e.tag, tags))) return;
    pop();
  }
}

void TreeBuilder::resetMode() {
  // The mode of the topmost element that sets one.
  uint32_t best = 0, which = kNoTag;
  // Instead of walking down the stack it takes the highest of the tags' top positions, which costs
  // the same at any depth. After a nested table is popped from table 4, tbody 5, tr 6, td 7, the
  // td is highest and the mode is InCell.
  for (uint32_t t : {k_select, k_td, k_th, k_tr, k_tbody, k_thead, k_tfoot, k_caption, k_colgroup, k_table,
                     k_template, k_head, k_body, k_frameset, k_html}) {
    uint32_t p = topOf(t);
    if (p > best) best = p, which = t;
  }
  switch (which) {
    case k_select: {
      uint32_t tpl = topOf(k_template), tbl = topOf(k_table);
      // The select counts as standing in a table only when no template lies between the two.
      mode_ = tbl > tpl ? Mode::InSelectInTable : Mode::InSelect;
      return;
    }
    case k_td:
    case k_th:
      mode_ = best == 1 ? Mode::InBody : Mode::InCell;
      return;
    case k_tr: mode_ = Mode::InRow; return;
    case k_tbody:
    case k_thead:
    case k_tfoot: mode_ = Mode::InTableBody; return;
    case k_caption: mode_ = Mode::InCaption; return;
    case k_colgroup: mode_ = Mode::InColumnGroup; return;
    case k_table: mode_ = Mode::InTable; return;
    // Inside a template the mode is the one its content last called for, kept on top of
    // templateModes_.
    case k_template: mode_ = templateModes_.empty() ? Mode::InBody : templateModes_.back(); return;
    case k_head: mode_ = best == 1 ? Mode::InBody : Mode::InHead; return;
    case k_body: mode_ = Mode::InBody; return;
    case k_frameset: mode_ = Mode::InFrameset; return;
    // With only html open, whether a head has been made decides if one is still to come.
    case k_html: mode_ = headSeen_ ? Mode::AfterHead : Mode::BeforeHead; return;
    default: mode_ = Mode::InBody; return;
  }
}

// The flag is set once, in insertForeign, because for annotation-xml it depends on an attribute
// that is not kept with the element.
bool TreeBuilder::isHtmlIntegrationPoint(size_t i) const { return stack_[i].htmlPoint; }

// Text inside these is read by the HTML rules, and so are start tags, except for the two that
// startTag names.
bool TreeBuilder::isMathTextIntegrationPoint(size_t i) const {
  const Element& e = stack_[i];
  return e.ns == kMath && oneOf(e.tag, {k_mi, k_mo, k_mn, k_ms, k_mtext});
}

// The tokenizer asks this to tell a CDATA section from a bogus comment. Only the name space
// counts, so the answer is also true directly inside an integration point.
bool TreeBuilder::foreignContent() const { return !stack_.empty() && stack_.back().ns != kHtml; }

// Narrower than foreignContent: inside an integration point the answer is false. The tokenizer's
// dataText uses it to choose between replacing and dropping a NUL.
bool TreeBuilder::foreignText() const {
  if (stack_.empty()) return false;
  const size_t cur = stack_.size() - 1;
  return stack_[cur].ns != kHtml && !stack_[cur].htmlPoint && !isMathTextIntegrationPoint(cur);
}

// ---- where text goes --------------------------------------------------------------------------

uint32_t TreeBuilder::childSink(size_t i) const {
  const Element& e = stack_[i];
  // Text directly in a table, outside its cells and captions, goes nowhere. The table's own sink
  // still names the place around it, which insertionSink needs for what is moved out in front of
  // the table.
  if (e.ns == kHtml && e.tag == k_table) return e.sink == kHidden ? kHidden : kNowhere;
  return e.sink;
}

// The sink for whatever comes next, text or element. `beside` is set when the stack is deeper than
// the tree allows, so that insertHtml only counts a table there.
uint32_t TreeBuilder::insertionSink(bool& beside) const {
  beside = false;
  if (stack_.empty()) return kNowhere;
  const Element& cur = stack_.back();
  // Fostering applies only while a table or one of its sections or rows is current. Once a
  // fostered element is open, its own content follows it through the ordinary path below.
  if (fostering_ && cur.ns == kHtml && oneOf(cur.tag, {k_table, k_tbody, k_tfoot, k_thead, k_tr})) {
    // Fostered: placed just before the table, in whatever holds it.
    uint32_t tpl = topOf(k_template), tbl = topOf(k_table);
    if (tpl && tpl > tbl) return kHidden;
    if (!tbl) return childSink(0);
    // In a cell holding "<table>x", the x goes into the text of the outer cell, since the table's
    // sink is that cell's.
    return stack_[tbl - 1].sink;
  }
  // Past the limit new elements count as children of the element at the limit, so their text lands
  // there, although the stack itself still grows.
  if (stack_.size() > kMaxTreeDepth) {
    beside = true;
    return childSink(kMaxTreeDepth - 1);
  }
  return childSink(stack_.size() - 1);
}

// Finds the buffer of a sink, or null when its text is to be dropped. Table sinks come in pairs,
// the cell first and the caption second: the third open table has kFirstTableSink + 4 and + 5. A
// cell or caption that has ended gives null, so late text does not reach it.
TextBuffer* TreeBuilder::buffer(uint32_t sink) {
  if (sink < kFirstTableSink) return sink == kTitle ? &title_ : nullptr;
  size_t k = (sink - kFirstTableSink) / 2;
  if (k >= openCount_) return nullptr;
  OpenTable& t = *open_[k];
  if ((sink - kFirstTableSink) % 2 == 0) return t.cellOpen ? &t.cell : nullptr;
  return t.captionOpen ? &t.caption : nullptr;
}

// Takes the next slot for an open table. Slots are used again after a table closes, so every field
// is reset here. The record is added at the start tag, which puts the page's tables in the order
// of their start tags.
void TreeBuilder::openTable(Element& e) {
  if (openCount_ == open_.size()) open_.push_back(std::make_unique<OpenTable>());
  OpenTable& t = *open_[openCount_++];
  t.record = &page_.tables.add();
  t.rowCells = 0;
  t.rowOpen = t.cellOpen = t.cellLink = t.haveHeadings = t.captionOpen = t.captionSeen = false;
  t.cell.clear();
  t.caption.clear();
  t.href.clear();
  t.headings.clear();
  t.cells.clear();
  t.rowEnds.clear();
  t.fieldCount = 0;
  e.role = TableRole;
}

// Moves the finished table's texts to the page's lists. This happens when a table closes, so a
// nested table's cells stand before those of the table around it, although its record comes later.
void TreeBuilder::closeTable(const Element& e) {
  if (!openCount_) return;
  OpenTable& t = topTable();
  // The last row may still be open, and its cells must be counted before the sizes are read.
  endRow(t);
  RawTable& r = *t.record;
  r.fieldCount = t.fieldCount;
  r.firstHeading = uint32_t(page_.headings.size());
  r.headingCount = uint32_t(t.headings.size());
  // The page's first headings are swapped in instead of copied; the table's list is then the empty
  // one.
  if (page_.headings.empty())
    std::swap(page_.headings, t.headings);
  else
    page_.headings.append(t.headings);
  r.firstCell = uint32_t(page_.cells.size());
  if (page_.cells.empty())
    std::swap(page_.cells, t.cells);
  else
    page_.cells.append(t.cells);
  r.firstRow = uint32_t(page_.rowEnds.size());
  r.rowCount = uint32_t(t.rowEnds.size());
  // A table counts its row ends from its own first cell, the page from the first cell of all. With
  // firstCell 10, the ends 3 and 6 become 13 and 16. Only when firstCell is 0 are the two the
  // same, and the list can be swapped in as it is.
  if (page_.rowEnds.empty() && r.firstCell == 0) {
    std::swap(page_.rowEnds, t.rowEnds);
  } else {
    for (uint32_t end : t.rowEnds) page_.rowEnds.push_back(end + r.firstCell);
  }
  if (!t.caption.empty()) {
    r.caption = uint32_t(page_.captions.size());
    page_.captions.add(t.caption.text());
  }
  t.headings.clear();
  t.cells.clear();
  t.rowEnds.clear();
  // A table that holds nothing, the last of the page so far, is only counted.
  if (r.fieldCount == 0 && r.rowCount == 0 && r.caption == UINT32_MAX && page_.tables.isLast(r)) page_.tables.emptyLast();
  // emptyLast may have just removed the record that r refers to, so r is not to be used from here
  // on.
  --openCount_;
  // The sink is the one around the table, so the words before and after it are kept apart.
  boundary(e.sink);
}

// Ends the open row, if there is one. An open cell goes first, because it counts as one of the
// row's cells.
void TreeBuilder::endRow(OpenTable& t) {
  if (t.cellOpen) endCell(t);
  if (!t.rowOpen) return;
  t.rowOpen = false;
  if (t.rowCells == 0) return;  // a row without cells is no row
  t.fieldCount = std::max(t.fieldCount, t.rowCells);
  // The first row that has cells gives the headings, the later ones give rows. Rows of 0, 2 and 3
  // cells make two headings, one row that ends at 3, and a field count of 3.
  if (!t.haveHeadings)
    t.haveHeadings = true;
  else
    t.rowEnds.push_back(uint32_t(t.cells.size()));
  t.rowCells = 0;
}

// Files the cell's text and resets the cell's state, so that the next cell begins without text or
// link.
void TreeBuilder::endCell(OpenTable& t) {
  if (!t.haveHeadings) {
    // A heading is the cell's text alone, also when it holds a link.
    t.headings.add(t.cell.text());
  } else if (t.cellLink) {
    // A cell with a link is kept as its text and the link's target between number signs: "Home"
    // with the target "/a" becomes "Home#/a#".
    std::string text = t.cell.take();
    text += '#';
    text += t.href;
    text += '#';
    t.cells.add(text);
  } else {
    t.cells.add(t.cell.text());
  }
  t.cell.clear();
  ++t.rowCells;
  t.cellOpen = false;
  t.cellLink = false;
  t.href.clear();
}

// ---- inserting elements -----------------------------------------------------------------------

void TreeBuilder::insertHtml(uint32_t tag, const TagToken* t) {
  // The sink is worked out before the push, while the parent is still current. Elements with a
  // buffer of their own change e.sink below; `sink` stays the parent's and takes the word
  // boundary.
  bool beside = false;
  uint32_t sink = insertionSink(beside);
  Element e{};
  e.tag = tag;
  e.sink = sink;
  e.ns = kHtml;
  const bool hidden = sink == kHidden;
  const Element* cur = stack_.empty() ? nullptr : &stack_.back();
  // True when the topmost table is one whose rows are being read. Tables that are only counted
  // have no TableRole, so their rows and cells are ignored and do not end up in the table around
  // them.
  auto tableReadHere = [&] {
    uint32_t tbl = topOf(k_table);
    return !hidden && !beside && openCount_ && tbl && stack_[tbl - 1].role == TableRole;
  };
  switch (tag) {
    case k_table:
      // A table inside a template is not even counted, while one too deep, or one too many open at
      // once, is counted as empty and so keeps its number among the tables.
      if (hidden) break;
      if (beside || openCount_ >= kMostOpenTables)
        page_.tables.addEmpty();  // a table, but its rows are not inside it
      else
        openTable(e);
      break;
    case k_tr:
      if (tableReadHere() && cur && cur->ns == kHtml && oneOf(cur->tag, {k_tbody, k_thead, k_tfoot, k_table})) {
        OpenTable& ot = topTable();
        // A row still marked open in this table is finished before the new one starts.
        endRow(ot);
        ot.rowOpen = true;
        e.role = RowRole;
      }
      break;
    case k_td:
    case k_th:
      if (tableReadHere() && cur && cur->ns == kHtml && cur->tag == k_tr && cur->role == RowRole) {
        OpenTable& ot = topTable();
        if (ot.cellOpen) endCell(ot);
        ot.cellOpen = true;
        e.role = CellRole;
        // The even number of the innermost open table: with two tables open, the cell's sink is
        // kFirstTableSink + 2.
        e.sink = uint32_t(kFirstTableSink + 2 * (openCount_ - 1));
      } else if (!hidden) {
        e.sink = sink;
      }
      break;
    case k_caption:
      if (tableReadHere() && cur && cur->ns == kHtml && cur->tag == k_table) {
        OpenTable& ot = topTable();
        // A table's first caption is the one that counts; the text of a later one gets the table's
        // child sink and is dropped.
        if (!ot.captionSeen && !ot.cellOpen) {
          ot.captionOpen = ot.captionSeen = true;
          e.role = CaptionRole;
          e.sink = uint32_t(kFirstTableSink + 2 * (openCount_ - 1) + 1);
        }
      }
      break;
    case k_title:
      if (!hidden && !titleSeen_) {
        titleSeen_ = true;
        // Remembered because a frameset that replaces the body also takes away a title found in
        // it.
        titleInBody_ = topOf(k_body) != 0;
        e.role = TitleRole;
        e.sink = kTitle;
      }
      break;
    case k_script:
    case k_style:
      // Script and style text is no part of a cell. Inside a template the hidden sink is kept
      // instead, so that it still marks everything below as hidden.
      if (!hidden) e.sink = kNowhere;
      break;
    case k_template:
      // The content of a template inherits this sink, which keeps its text and tables out of the
      // page.
      e.sink = kHidden;
      break;
    case k_a:
      if (t)
        if (const auto href = t->attribute("href")) {
          // An even table sink is a cell, an odd one a caption, and only a cell takes a link. The
          // first link with an href wins, so later ones in the same cell change nothing.
          if (TextBuffer* b = buffer(sink); b && sink >= kFirstTableSink && (sink - kFirstTableSink) % 2 == 0) {
            OpenTable& ot = *open_[(sink - kFirstTableSink) / 2];
            if (!ot.cellLink) {
              ot.cellLink = true;
              ot.href = TrimAsciiSpace(*href);
            }
          }
        }
      break;
    default:
      break;
  }
  // For a void element such as br this boundary is followed at once by another from its pop.
  if (isBlock(tag)) boundary(sink);
  push(e, t);
}

void TreeBuilder::insertForeign(const TagToken& t, Ns ns) {
  bool beside = false;
  uint32_t sink = insertionSink(beside);
  Element e{};
  e.tag = t.tag;
  e.sink = sink;
  e.ns = uint32_t(ns);
  if (ns == Ns::Svg) {
    // Inside these three, text and start tags are read by the HTML rules although the element
    // itself is svg.
    e.htmlPoint = oneOf(t.tag, {k_foreignobject, k_desc, k_title});
    if (t.tag == k_a) {
      // A plain href goes before the older xlink:href when an svg link has both.
      auto href = t.attribute("href");
      if (!href) href = t.attribute("xlink:href");
      if (href && sink >= kFirstTableSink && (sink - kFirstTableSink) % 2 == 0 && buffer(sink)) {
        OpenTable& ot = *open_[(sink - kFirstTableSink) / 2];
        if (!ot.cellLink) {
          ot.cellLink = true;
          ot.href = TrimAsciiSpace(*href);
        }
      }
    }
  } else if (t.tag == k_annotation_xml) {
    // annotation-xml holds HTML only when its encoding says so; without the attribute its content
    // is foreign.
    if (const auto enc = t.attribute("encoding"))
      e.htmlPoint = lowerEquals(*enc, "text/html") || lowerEquals(*enc, "application/xhtml+xml");
  }
  if (t.tag == k_script || t.tag == k_style) e.sink = sink == kHidden ? kHidden : kNowhere;
  if ((ns == Ns::Svg && t.tag == k_svg) || (ns == Ns::MathMl && t.tag == k_math)) boundary(sink);
  push(e, &t);
  // Here alone the slash in "<g/>" closes an element; insertHtml does not look at it, so "<div/>"
  // stays open.
  if (t.selfClosing) pop();
}

// ---- the list of active formatting elements ---------------------------------------------------

uint64_t TreeBuilder::keyOf(uint32_t marker, uint32_t tag, uint32_t attributes, bool withAttributes) {
  // One map holds two kinds of counts, those by tag and those by tag and attributes; the extra
  // constant keeps them apart even when the attributes hash to 0. The marker is part of the key,
  // so entries on its two sides are counted separately. Keys may collide, which is why callers
  // confirm a hit by looking through the list.
  uint64_t h = (uint64_t(marker) << 32 | tag) * 0x9E3779B97F4A7C15ULL;
  return h ^ (attributes + (withAttributes ? 0x632BE59BD9B4E019ULL : 0)) * 0xD6E8FEB86659FD93ULL;
}

namespace {

// Seven bits go into a byte: 127 takes one byte, 128 takes two.
size_t lengthOfLength(size_t n) {
  size_t bytes = 1;
  for (; n >= 0x80; n >>= 7) ++bytes;
  return bytes;
}

// A length that TreeBuilder::spell wrote, taken off the front of `s`.
size_t takeLength(std::string_view& s) {
  size_t n = 0;
  for (int shift = 0; !s.empty(); shift += 7) {
    const unsigned char c = (unsigned char)s.front();
    s.remove_prefix(1);
    // The low bits come first, and a set top bit says that another byte follows. The bytes AC 02
    // give 44 + (2 << 7) = 300.
    n |= size_t(c & 0x7F) << shift;
    if (!(c & 0x80)) break;
  }
  return n;
}

}  // namespace

// Writes a tag's attributes so that equal sets give equal bytes: the length of the whole, then
// each name and value after its own length, sorted by name. A single href of "x" makes a body of 1
// + 4 + 1 + 1 = 7 bytes.
void TreeBuilder::spell(const TagToken& t) {
  auto length = [&](size_t n) {
    for (; n >= 0x80; n >>= 7) spelled_.push(char(0x80 | (n & 0x7F)));
    spelled_.push(char(n));
  };
  auto text = [&](std::string_view s) {
    length(s.size());
    spelled_.append(s.data(), s.size());
  };
  spellOrder_.resize(t.count);
  size_t body = 0;
  for (size_t i = 0; i < t.count; ++i) {
    spellOrder_[i] = uint32_t(i);
    // Must count just what the loop at the end writes, lengths included, since spelledEnd finds
    // the end of the record from this sum.
    body += lengthOfLength(t.nameOf(i).size()) + t.nameOf(i).size() + lengthOfLength(t.valueOf(i).size()) +
            t.valueOf(i).size();
  }
  if (t.count > 1)
    std::sort(spellOrder_.begin(), spellOrder_.end(), [&](uint32_t a, uint32_t b) {
      // href goes first so that reconstructFormatting can read it without searching. Names are
      // unique within a tag, so the order is fully determined whatever order the page used.
      const bool hrefA = t.nameOf(a) == "href", hrefB = t.nameOf(b) == "href";
      return hrefA != hrefB ? hrefA : t.nameOf(a) < t.nameOf(b);
    });
  length(body);
  for (uint32_t i : spellOrder_) {
    text(t.nameOf(i));
    text(t.valueOf(i));
  }
}

// One past the last byte of the record that begins at `at`. A body of 7 at offset 10 has its
// length in byte 10 and ends at 18.
size_t TreeBuilder::spelledEnd(size_t at) const {
  size_t n = 0;
  for (int shift = 0;; shift += 7) {
    const unsigned char c = (unsigned char)spelled_[at++];
    n |= size_t(c & 0x7F) << shift;
    if (!(c & 0x80)) return at + n;
  }
}

bool TreeBuilder::sameAttributes(const Formatting& a, const Formatting& b) const {
  // An element without attributes has no record at all and equals only another one without any.
  if (a.spelled == kNoAttributes || b.spelled == kNoAttributes) return a.spelled == b.spelled;
  const size_t end = spelledEnd(a.spelled);
  // The lengths are compared first, so that the loop below can run over both records with the end
  // of one.
  if (end - a.spelled != spelledEnd(b.spelled) - b.spelled) return false;
  for (size_t i = a.spelled, j = b.spelled; i < end; ++i, ++j)
    if (spelled_[i] != spelled_[j]) return false;
  return true;
}

// An entry's attributes as spell() wrote them, copied out of spelled_ into `scratch`.
std::string_view TreeBuilder::spelledOf(const Formatting& f, std::string& scratch) const {
  scratch.clear();
  if (f.spelled == kNoAttributes) return scratch;
  for (size_t at = f.spelled, end = spelledEnd(at); at < end; ++at) scratch += spelled_[at];
  return scratch;
}

// Adds to or takes from both counts of an entry. A decrease must answer an earlier increase under
// the same last marker, or the count would wrap below zero. Counts of 0 are erased, since other
// methods take the presence of a key to mean that an entry exists.
void TreeBuilder::countListed(const Formatting& f, int by) {
  for (uint64_t key : {keyOf(lastMarker(), f.tag), keyOf(lastMarker(), f.tag, f.attributes, true)}) {
    auto it = listed_.try_emplace(key, 0).first;
    it->second = uint32_t(int(it->second) + by);
    if (it->second == 0) listed_.erase(it);
  }
}

// Searches from the newest entry down, for a one-based position. Callers ask only for elements
// flagged as listed, which spares the walk for all others.
size_t TreeBuilder::listedEntryOf(uint32_t position) const {
  for (size_t k = formatting_.size(); k-- > 0;)
    if (formatting_[k].element == position) return k;
  return std::string::npos;
}

// Takes an entry off the list but leaves its element open. The flag and the counts are updated
// before the erase, while f still refers to this entry.
void TreeBuilder::removeFormatting(size_t k) {
  Formatting& f = formatting_[k];
  if (f.element) stack_[f.element - 1].listed = 0;
  countListed(f, -1);
  formatting_.erase(k);
  // The bytes of single entries are not reclaimed; the whole store is emptied once no entry can
  // point into it.
  if (formatting_.empty()) spelled_.resize(0);
}

// Lists the current element, so it has to be called right after insertHtml pushed it.
void TreeBuilder::pushFormatting(const TagToken& t) {
  Formatting f;
  f.tag = t.tag;
  f.element = uint32_t(stack_.size());
  uint64_t hash = uint64_t(t.count) * 0x9E3779B97F4A7C15ULL;
  // The attributes' hashes are added up, so their order does not matter. Each value is hashed on
  // from its name, with a byte mixed in between, so that the name ab with the value c need not
  // hash like a with bc.
  for (size_t i = 0; i < t.count; ++i) hash += hash64(t.valueOf(i), hash64(t.nameOf(i)) ^ 0xFF);
  f.attributes = uint32_t(hash ^ hash >> 32);
  if (t.count) {
    f.spelled = uint32_t(spelled_.size());
    spell(t);
  }
  // The Noah's Ark clause: no more than three alike since the last marker. Alike are elements
  // of one tag whose attributes are the same, names and values, in any order: equal hashes
  // are only where to look.
  auto it = listed_.find(keyOf(lastMarker(), f.tag, f.attributes, true));
  // The count saves the walk in the usual case. Going from the newest entry down, the third match
  // is the oldest of the latest three: at a fourth plain b the first one leaves the list, though
  // its element stays open.
  if (it != listed_.end() && it->second >= 3) {
    int alike = 0;
    for (size_t k = formatting_.size(); k-- > sinceMarker();) {
      const Formatting& g = formatting_[k];
      if (g.tag == f.tag && g.attributes == f.attributes && sameAttributes(g, f) && ++alike == 3) {
        removeFormatting(k);
        break;
      }
    }
  }
  stack_.back().listed = 1;
  countListed(f, 1);
  formatting_.push(f);
  // A page that keeps thousands of formatting elements open at once (no page a person writes)
  // has its oldest ones left out of the list, a few thousand at a time, so that the list's
  // size and the work on it stay bounded.
  constexpr uint32_t kMostListed = 8192, kLeftOut = 4096;
  const size_t from = sinceMarker();
  // At 8193 entries since the marker the oldest 4096 go and 4097 stay. Their elements remain on
  // the stack and only lose the flag.
  if (formatting_.size() - from > kMostListed) {
    for (size_t k = from; k < from + kLeftOut; ++k) {
      if (formatting_[k].element) stack_[formatting_[k].element - 1].listed = 0;
      countListed(formatting_[k], -1);
    }
    formatting_.erase(from, kLeftOut);
  }
}

// Past the first markers, a segment of few entries is not counted while a marker stands over it
// (a page nesting millions of cells, each with a formatting element, keeps no counts for them):
// it is counted again when the marker goes. The entries before a marker neither come nor go
// while it stands, so that the same segments are left out and counted again.
constexpr size_t kCountedMarkers = 64, kUncountedSegment = 8;

// insertMarker calls this before it adds the marker and clearFormattingToMarker after it has
// removed it. Both calls thus see the same number of markers and the same segment, and what one
// takes away the other puts back.
void TreeBuilder::countSegment(int by) {
  const size_t first = sinceMarker();
  if (markers_.size() >= kCountedMarkers && formatting_.size() - first <= kUncountedSegment)
    for (size_t k = first; k < formatting_.size(); ++k) countListed(formatting_[k], by);
}

void TreeBuilder::insertMarker() {
  // Has to come before the push: the counts' keys contain the last marker, which the push changes.
  countSegment(-1);
  // A marker is the length of the list at this moment, not an entry of its own.
  markers_.push(uint32_t(formatting_.size()));
}

// Drops the entries since the last marker and then the marker. The entries go first, since their
// counts are kept under that marker. Without any marker the whole list is cleared.
void TreeBuilder::clearFormattingToMarker() {
  while (formatting_.size() > sinceMarker()) removeFormatting(formatting_.size() - 1);
  if (markers_.empty()) return;
  markers_.pop();
  countSegment(1);
}

// Opens again the formatting elements that were closed while still listed. In "<p><b>x</p>y" the b
// leaves the stack with the p, its entry stays with position 0, and the y opens a new b.
void TreeBuilder::reconstructFormatting() {
  const size_t first = sinceMarker();
  if (formatting_.size() == first) return;  // empty, or a marker last
  size_t k = formatting_.size() - 1;
  // When the newest entry is open there is nothing to do. Otherwise the closed entries at the end
  // of the list are opened oldest first, which keeps their nesting.
  if (formatting_[k].element) return;
  while (k > first && !formatting_[k - 1].element) --k;
  for (; k < formatting_.size(); ++k) {
    Formatting& f = formatting_[k];
    TagToken like;
    like.tag = f.tag;
    // Of its attributes only an a's href matters once the element is in: spell() put it first.
    if (f.tag == k_a && f.spelled != kNoAttributes) {
      // s is a view of this copy, which therefore has to live as long as s does.
      std::string scratch;
      std::string_view s = spelledOf(f, scratch);
      takeLength(s);
      // The record is read in the order it was written: total length, name length, name, value
      // length, value.
      const std::string_view name = s.substr(0, takeLength(s));
      s.remove_prefix(name.size());
      if (name == "href") like.add("href", s.substr(0, takeLength(s)));
    }
    // Handing the href over lets a link that runs on into another cell count there as well.
    insertHtml(f.tag, &like);
    f.element = uint32_t(stack_.size());
    stack_.back().listed = 1;
  }
}

// The adoption agency: false when the end tag is to be read as any other end tag.
bool TreeBuilder::adoptionAgency(uint32_t tag) {
  // The current element has the tag but is not listed, so nothing needs to be rearranged.
  if (currentIs(tag) && !stack_.back().listed) {
    pop();
    return true;
  }
  // Each round puts a copy of the formatting element inside the furthest block. For "<b><p>x</b>y"
  // the stack html, body, b, p becomes html, body, p, b; the second round finds nothing above the
  // b, pops it and drops its entry, so that y stands in the p alone.
  for (int outer = 0; outer < 8; ++outer) {
    // False comes only from the first round, when no such element is listed; after that the end
    // tag has already had an effect.
    if (listed_.find(keyOf(lastMarker(), tag)) == listed_.end()) return outer > 0;
    size_t fk = std::string::npos;
    for (size_t k = formatting_.size(); k-- > sinceMarker();) {
      if (formatting_[k].tag == tag) {
        fk = k;
        break;
      }
    }
    if (fk == std::string::npos) return outer > 0;
    const uint32_t fe = formatting_[fk].element;  // position + 1
    // The element was closed earlier, so only its entry is left to remove.
    if (!fe) {
      removeFormatting(fk);
      return true;
    }
    // The answer is true although nothing was done, so that the caller does not go on to treat it
    // as an ordinary end tag.
    if (fe < scopeBoundary(Scope::Default)) return true;  // not in scope: ignored
    // The furthest block: the lowest special element above the formatting element. (What
    // lies above the formatting element is rebuilt below: looking through it costs no more.)
    size_t sb = fe;  // its index on the stack
    while (sb < stack_.size() && !isSpecial(stack_[sb].tag, stack_[sb].ns)) ++sb;
    // Nothing special stands above the formatting element, so it simply closes along with all that
    // it holds.
    if (sb == stack_.size()) {
      while (stack_.size() >= fe) pop();
      // (the pops cleared its position; the entry is still where it was)
      removeFormatting(fk);
      return true;
    }
    const uint32_t fb = uint32_t(sb + 1);  // position + 1
    // The elements from the formatting element up, rebuilt: those between it and the furthest
    // block that are listed are cloned (up to three), the others leave the stack; the
    // formatting element's clone goes just above the furthest block.
    const size_t from = fe - 1;
    std::vector<Element> old;
    // A copy of the old order. Positions in the formatting list go on referring to it until remap
    // runs further down.
    for (size_t i = from; i < stack_.size(); ++i) old.push_back(stack_[i]);
    std::vector<uint32_t> to(old.size(), 0);
    std::vector<Element> rebuilt;
    size_t bookmark = fk;  // the clone's place in the list
    // Between, from the furthest block down.
    std::vector<char> keep(old.size(), 0);
    int inner = 0;
    // Runs from just below the furthest block down to just above the formatting element. Unlisted
    // elements count towards the three as well.
    for (size_t j = fb - 1 - from; j-- > 1;) {
      ++inner;
      const uint32_t pos = uint32_t(from + j + 1);
      size_t nk = old[j].listed ? listedEntryOf(pos) : std::string::npos;
      if (inner > 3 && nk != std::string::npos) {
        old[j].listed = 0;
        formatting_[nk].element = 0;
        countListed(formatting_[nk], -1);
        formatting_.erase(nk);
        // The erase moved the later entries down by one, so both remembered indexes have to
        // follow.
        if (nk < bookmark) --bookmark;
        if (nk < fk) --fk;
        nk = std::string::npos;
      }
      if (nk != std::string::npos) keep[j] = 1;  // else it leaves the stack
    }
    // The bookmark: just after the entry of the node nearest the furthest block that stays.
    for (size_t j = fb - 1 - from; j-- > 1;)
      if (keep[j]) {
        size_t nk = listedEntryOf(uint32_t(from + j + 1));
        if (nk != std::string::npos) bookmark = nk + 1;
        break;
      }
    // The new order: what stays between, the furthest block, the clone, the rest above.
    unlinkFrom(from);
    for (size_t j = 1; j < fb - 1 - from; ++j)
      if (keep[j]) {
        // The new one-based position. Elements that are not kept leave their 0 in `to`, which
        // remap reads as no longer open.
        to[j] = uint32_t(from + rebuilt.size() + 1);
        rebuilt.push_back(old[j]);
      }
    const size_t fbAt = fb - 1 - from;
    to[fbAt] = uint32_t(from + rebuilt.size() + 1);
    rebuilt.push_back(old[fbAt]);
    Element clone = old[0];
    // The clone stands inside the furthest block and takes the sink that childSink would give
    // there; that method cannot be asked, because the elements are off their places just now.
    clone.sink = old[fbAt].ns == kHtml && old[fbAt].tag == k_table ? (old[fbAt].sink == kHidden ? kHidden : kNowhere)
                                                                    : old[fbAt].sink;
    // The clone must not close a table, row or cell when it is popped.
    clone.role = None;
    const uint32_t clonePos = uint32_t(from + rebuilt.size() + 1);
    rebuilt.push_back(clone);
    for (size_t j = fbAt + 1; j < old.size(); ++j) {
      to[j] = uint32_t(from + rebuilt.size() + 1);
      rebuilt.push_back(old[j]);
    }
    to[0] = 0;
    // Only after unlinkFrom may the old elements go, and relinkFrom has to wait until all the
    // rebuilt ones are in place.
    stack_.resize(from);
    for (const Element& e : rebuilt) stack_.push(e);
    relinkFrom(from);
    // The formatting element's entry moves to the bookmark, for its clone.
    Formatting f = formatting_[fk];
    // Erased directly and not by removeFormatting: the entry comes back below, so its counts must
    // stand, and its attribute bytes must survive even if the list is empty for a moment.
    formatting_.erase(fk);
    if (bookmark > fk) --bookmark;
    // Runs while the entry is out of the list: clonePos is already a new position and must not be
    // mapped a second time.
    remap(from, to);
    f.element = clonePos;
    formatting_.insert(std::min(bookmark, formatting_.size()), f);
  }
  return true;
}

// ---- tokens -----------------------------------------------------------------------------------

void TreeBuilder::doctype(const DoctypeToken& d) {
  // A newline is skipped only when it directly follows the start tag; any token in between cancels
  // that.
  skipNewline_ = false;
  if (mode_ == Mode::InTableText) flushTableText();
  // A document type counts only before anything else has been read; a later one is ignored.
  if (mode_ != Mode::Initial) return;
  quirks_ = quirky(d);
  mode_ = Mode::BeforeHtml;
}

bool TreeBuilder::useRulesOfMode() const { return stack_.empty() || stack_.back().ns == kHtml; }

// A comment leaves nothing behind, but it ends a run of table text, so the parts before and after
// it are judged separately as spaces or words.
void TreeBuilder::comment() {
  skipNewline_ = false;
  if (mode_ == Mode::InTableText) flushTableText();
}

void TreeBuilder::text(std::string_view s) {
  if (skipNewline_) {
    // The newline just after a pre, listing or textarea start tag is not their text.
    skipNewline_ = false;
    // The tokenizer hands line ends on as they stand in the page, so a carriage return with its
    // line feed has to be taken as one newline here.
    if (s.substr(0, 2) == "\r\n")
      s.remove_prefix(2);
    else if (!s.empty() && (s[0] == '\n' || s[0] == '\r'))
      s.remove_prefix(1);
    if (s.empty()) return;
  }
  if (mode_ == Mode::InTableText) {
    tableText_ += s;
    // One piece that is not space is enough to send the whole collected run out in front of the
    // table.
    if (tableTextSpaceOnly_ && !allSpace(s)) tableTextSpaceOnly_ = false;
    return;
  }
  if (!stack_.empty()) {
    const Element& e = stack_.back();
    if (e.ns != kHtml && !e.htmlPoint && !isMathTextIntegrationPoint(stack_.size() - 1)) {
      // Text in svg or math.
      bool b;
      // Text in svg or math goes straight to the current sink: no formatting is opened again and
      // the insertion mode has no say.
      if (TextBuffer* buf = buffer(insertionSink(b))) buf->append(s);
      if (!allSpace(s)) framesetOk_ = false;
      return;
    }
  }
  textIn(mode_, s);
}

// m is the mode whose rules apply and can differ from mode_, as when table text is read by the
// body's rules. The early modes drop leading spaces, make the element that is missing and pass on
// the rest: "  hi" at the start of a page makes html, head and body before "hi" is inserted.
void TreeBuilder::textIn(Mode m, std::string_view s) {
  auto insert = [&](std::string_view x) {
    bool b;
    if (TextBuffer* buf = buffer(insertionSink(b))) buf->append(x);
  };
  const size_t ws = leadingSpace(s);
  switch (m) {
    case Mode::Initial:
      if (ws == s.size()) return;
      // Text before any document type means that the page has none.
      quirks_ = true;
      mode_ = Mode::BeforeHtml;
      return textIn(mode_, s.substr(ws));
    case Mode::BeforeHtml:
      if (ws == s.size()) return;
      insertHtml(k_html);
      mode_ = Mode::BeforeHead;
      return textIn(mode_, s.substr(ws));
    case Mode::BeforeHead:
      if (ws == s.size()) return;
      insertHtml(k_head);
      head_ = uint32_t(stack_.size());
      headSeen_ = true;
      mode_ = Mode::InHead;
      return textIn(mode_, s.substr(ws));
    case Mode::InHead:
      if (ws == s.size()) return;
      pop();
      mode_ = Mode::AfterHead;
      return textIn(mode_, s.substr(ws));
    case Mode::InHeadNoscript:
      if (ws == s.size()) return;
      pop();
      mode_ = Mode::InHead;
      return textIn(mode_, s.substr(ws));
    case Mode::AfterHead:
      if (ws == s.size()) return;
      insertHtml(k_body);
      mode_ = Mode::InBody;
      return textIn(mode_, s.substr(ws));
    case Mode::InBody:
    case Mode::InCaption:
    case Mode::InCell:
    case Mode::InTemplate:
      // Has to come before the insertion, since an element opened again can bring its link into
      // the cell that the text goes to.
      reconstructFormatting();
      insert(s);
      // Once the body has real text, a frameset can no longer take its place.
      if (ws != s.size()) framesetOk_ = false;
      return;
    case Mode::Text:
    case Mode::InSelect:
    case Mode::InSelectInTable:
      insert(s);
      return;
    case Mode::InTable:
    case Mode::InTableBody:
    case Mode::InRow:
      if (!stack_.empty() && stack_.back().ns == kHtml &&
          oneOf(stack_.back().tag, {k_table, k_tbody, k_template, k_tfoot, k_thead, k_tr})) {
        // The run is collected first, because where it belongs depends on whether all of it is
        // space. The old mode is kept in original_ for flushTableText.
        original_ = mode_;
        mode_ = Mode::InTableText;
        tableText_.clear();
        tableTextSpaceOnly_ = true;
        return text(s);
      }
      // The current element is one that was opened inside the table without being part of it, so
      // the text follows the body's rules at once.
      fostering_ = true;
      textIn(Mode::InBody, s);
      fostering_ = false;
      return;
    case Mode::InTableText:
      return text(s);
    case Mode::InColumnGroup:
      if (ws == s.size()) return;
      if (!currentIs(k_colgroup)) return;
      pop();
      mode_ = Mode::InTable;
      return textIn(mode_, s.substr(ws));
    case Mode::AfterBody:
    case Mode::AfterAfterBody:
      // Spaces after the body are added to it without leaving this mode; other text opens the
      // body's rules again.
      if (ws == s.size()) return textIn(Mode::InBody, s);
      mode_ = Mode::InBody;
      return textIn(mode_, s);
    case Mode::InFrameset:
    case Mode::AfterFrameset:
    case Mode::AfterAfterFrameset:
      // Pages of frames have no text of their own, so it is dropped.
      return;
  }
}

// Ends a run of table text. The mode is restored first; spaces alone then go where the current
// element's content goes, while anything else is moved out in front of the table by the body's
// rules.
void TreeBuilder::flushTableText() {
  mode_ = original_;
  std::string pending;
  // Taken out before it is used, so that tableText_ is already empty while the text is being
  // inserted.
  pending.swap(tableText_);
  if (pending.empty()) return;
  if (tableTextSpaceOnly_) {
    bool b;
    if (TextBuffer* buf = buffer(insertionSink(b))) buf->append(pending);
  } else {
    fostering_ = true;
    textIn(Mode::InBody, pending);
    fostering_ = false;
  }
  pending.clear();
  pending.swap(tableText_);  // keep the room for the next run
}

void TreeBuilder::startTag(TagToken& t) {
  skipNewline_ = false;
  if (mode_ == Mode::InTableText) flushTableText();
  if (!stack_.empty()) {
    const size_t cur = stack_.size() - 1;
    const Element& e = stack_[cur];
    // True when the HTML rules apply although the current element may be foreign: at an
    // integration point, or for an svg directly inside annotation-xml.
    bool rules = e.ns == kHtml ||
                 (isMathTextIntegrationPoint(cur) && t.tag != k_mglyph && t.tag != k_malignmark) ||
                 (e.ns == kMath && e.tag == k_annotation_xml && t.tag == k_svg) || e.htmlPoint;
    if (!rules) return startInForeign(t);
  }
  startIn(mode_, t);
}

void TreeBuilder::endTag(TagToken& t) {
  skipNewline_ = false;
  if (mode_ == Mode::InTableText) flushTableText();
  // Unlike for start tags, integration points make no difference here; endInForeign hands the tag
  // back when an HTML element is the nearer one.
  if (!stack_.empty() && stack_.back().ns != kHtml) return endInForeign(t);
  endIn(mode_, t);
}

// First gives the page the elements that are still missing, then closes all that is open, which
// files the tables the page left unfinished.
void TreeBuilder::end() {
  if (mode_ == Mode::InTableText) flushTableText();
  endOfPage(mode_);
  // Nothing reads the list of formatting elements from here on: without it, closing what is
  // still open does not look for each element in it.
  for (size_t k = 0; k < formatting_.size(); ++k)
    if (formatting_[k].element) stack_[formatting_[k].element - 1].listed = 0;
  formatting_ = {};
  spelled_ = {};
  markers_ = {};
  listed_.clear();
  while (!stack_.empty()) pop();
  // Read after the pops, when no title element is open any more.
  page_.title = title_.take();
}

// Goes through the modes as if an empty page went on, making html, head and body where they are
// missing. In a template it closes one template at a time and asks again, until none is open.
void TreeBuilder::endOfPage(Mode m) {
  switch (m) {
    case Mode::Initial:
      quirks_ = true;
      mode_ = Mode::BeforeHtml;
      return endOfPage(mode_);
    case Mode::BeforeHtml:
      insertHtml(k_html);
      mode_ = Mode::BeforeHead;
      return endOfPage(mode_);
    case Mode::BeforeHead:
      insertHtml(k_head);
      headSeen_ = true;
      mode_ = Mode::InHead;
      return endOfPage(mode_);
    case Mode::InHead:
    case Mode::InHeadNoscript:
      pop();
      mode_ = m == Mode::InHead ? Mode::AfterHead : Mode::InHead;
      return endOfPage(mode_);
    case Mode::AfterHead:
      insertHtml(k_body);
      mode_ = Mode::InBody;
      return endOfPage(mode_);
    // The page ended inside a title, script or the like: that element is closed, and the mode
    // before it decides what follows.
    case Mode::Text:
      pop();
      mode_ = original_;
      return endOfPage(mode_);
    case Mode::InBody:
    case Mode::InTable:
    case Mode::InCaption:
    case Mode::InColumnGroup:
    case Mode::InTableBody:
    case Mode::InRow:
    case Mode::InCell:
    case Mode::InSelect:
    case Mode::InSelectInTable:
    case Mode::InTemplate:
      if (templateModes_.empty() || !topOf(k_template)) return;
      popUntil(k_template);
      clearFormattingToMarker();
      templateModes_.pop_back();
      resetMode();
      return endOfPage(mode_);
    default:
      return;
  }
}

// ---- foreign content --------------------------------------------------------------------------

void TreeBuilder::startInForeign(TagToken& t) {
  const uint32_t tag = t.tag;
  // These tags do not belong in svg or math. They close the foreign elements down to the nearest
  // HTML element or integration point and are then read as HTML: a p directly inside an svg ends
  // the svg. A font does so only with one of three attributes.
  bool breakout =
      oneOf(tag, {k_b, k_big, k_blockquote, k_body, k_br, k_center, k_code, k_dd, k_div, k_dl, k_dt, k_em,
                  k_embed, k_h1, k_h2, k_h3, k_h4, k_h5, k_h6, k_head, k_hr, k_i, k_img, k_li, k_listing,
                  k_menu, k_meta, k_nobr, k_ol, k_p, k_pre, k_ruby, k_s, k_small, k_span, k_strong, k_strike,
                  k_sub, k_sup, k_table, k_tt, k_u, k_ul, k_var}) ||
      (tag == k_font && (t.attribute("color") || t.attribute("face") || t.attribute("size")));
  if (breakout) {
    while (!stack_.empty()) {
      const size_t cur = stack_.size() - 1;
      if (stack_[cur].ns == kHtml || stack_[cur].htmlPoint || isMathTextIntegrationPoint(cur)) break;
      pop();
    }
    return startIn(mode_, t);
  }
  // Any other element takes the name space of the element it stands in.
  insertForeign(t, Ns(stack_.back().ns));
}

void TreeBuilder::endInForeign(TagToken& t) {
  // These two end tags act even without an open element of their name, so they leave the foreign
  // content first.
  if (t.tag == k_br || t.tag == k_p) {
    while (!stack_.empty()) {
      const size_t cur = stack_.size() - 1;
      if (stack_[cur].ns == kHtml || stack_[cur].htmlPoint || isMathTextIntegrationPoint(cur)) break;
      pop();
    }
    return endIn(mode_, t);
  }
  // The nearest svg or math element of that name, if no HTML element stands above it.
  uint32_t f = std::max(topOf(t.tag, Ns::Svg), topOf(t.tag, Ns::MathMl));
  // With svg 3, foreignobject 4, div 5 and svg 6, an end tag of foreignobject finds f = 4 below h
  // = 5. It is then read by the HTML rules, which do not let it close across the div.
  uint32_t h = topHtml();
  if (f > h) {
    while (stack_.size() >= f) pop();
    return;
  }
  if (h) endIn(mode_, t);
}

// ---- the insertion modes: start tags ----------------------------------------------------------

void TreeBuilder::startIn(Mode m, TagToken& t) {
  // A mode that cannot take the tag makes or closes what is in the way, sets mode_ and reads the
  // same tag again under the new mode.
  const uint32_t tag = t.tag;
  switch (m) {
    case Mode::Initial:
      quirks_ = true;
      mode_ = Mode::BeforeHtml;
      return startIn(mode_, t);
    case Mode::BeforeHtml:
      insertHtml(k_html, &t);
      mode_ = Mode::BeforeHead;
      if (tag == k_html) return;
      return startIn(mode_, t);
    case Mode::BeforeHead:
      // The html element exists already, and startInBody ignores a second start tag for it.
      if (tag == k_html) return startInBody(t);
      // The token is passed on only when it is the head's own; otherwise the head is made up and
      // the tag is read again inside it.
      insertHtml(k_head, tag == k_head ? &t : nullptr);
      head_ = uint32_t(stack_.size());
      headSeen_ = true;
      mode_ = Mode::InHead;
      if (tag == k_head) return;
      return startIn(mode_, t);
    case Mode::InHead:
      return startInHead(t);
    case Mode::InHeadNoscript:
      if (tag == k_html) return startInBody(t);
      if (oneOf(tag, {k_basefont, k_bgsound, k_link, k_meta, k_noframes, k_style})) return startInHead(t);
      if (tag == k_head || tag == k_noscript) return;
      pop();
      mode_ = Mode::InHead;
      return startIn(mode_, t);
    case Mode::AfterHead:
      if (tag == k_html) return startInBody(t);
      if (tag == k_body) {
        insertHtml(k_body, &t);
        // A body tag written out rules out a later frameset, while a body made up below does not.
        framesetOk_ = false;
        mode_ = Mode::InBody;
        return;
      }
      if (tag == k_frameset) {
        insertHtml(k_frameset, &t);
        mode_ = Mode::InFrameset;
        return;
      }
      if (oneOf(tag, {k_base, k_basefont, k_bgsound, k_link, k_meta, k_noframes, k_script, k_style, k_template,
                      k_title})) {
        // Back into the head for it.
        Element h{};
        // A bare head is pushed for the tag alone. A title or script is still open when
        // startInHead returns, so the head is then taken out from beneath it; after a link or meta
        // it is on top and is simply popped. mode_ is untouched until startInHead, so text
        // elements come back to AfterHead.
        h.tag = k_head;
        h.sink = kNowhere;
        push(h, nullptr);
        const size_t at = stack_.size() - 1;
        head_ = uint32_t(at + 1);
        startInHead(t);
        if (head_) removeAt(head_ - 1);
        (void)at;
        return;
      }
      if (tag == k_head) return;
      insertHtml(k_body);
      mode_ = Mode::InBody;
      return startIn(mode_, t);
    case Mode::InBody:
      return startInBody(t);
    case Mode::Text:
      // The content of such an element is read as plain text, so a start tag here has no meaning.
      return;
    case Mode::InTable:
      return startInTable(t);
    case Mode::InTableText:
      flushTableText();
      return startIn(mode_, t);
    case Mode::InCaption:
      if (oneOf(tag, {k_caption, k_col, k_colgroup, k_tbody, k_td, k_tfoot, k_th, k_thead, k_tr})) {
        // Without a caption in table scope there is nothing to close, and the tag is ignored.
        if (!inScope(k_caption, Scope::Table)) return;
        generateImpliedEndTags();
        popUntil(k_caption);
        clearFormattingToMarker();
        mode_ = Mode::InTable;
        return startIn(mode_, t);
      }
      return startInBody(t);
    case Mode::InColumnGroup:
      if (tag == k_html) return startInBody(t);
      if (tag == k_col) {
        // A col cannot hold anything, so it is closed at once.
        insertHtml(k_col, &t);
        pop();
        return;
      }
      if (tag == k_template) return startInHead(t);
      if (!currentIs(k_colgroup)) return;
      pop();
      mode_ = Mode::InTable;
      return startIn(mode_, t);
    case Mode::InTableBody:
      if (tag == k_tr) {
        clearBackTo({k_tbody, k_tfoot, k_thead});
        insertHtml(k_tr, &t);
        mode_ = Mode::InRow;
        return;
      }
      if (tag == k_th || tag == k_td) {
        clearBackTo({k_tbody, k_tfoot, k_thead});
        // A cell without a row gets one made for it, and is then read again as a cell in that row.
        insertHtml(k_tr);
        mode_ = Mode::InRow;
        return startIn(mode_, t);
      }
      if (oneOf(tag, {k_caption, k_col, k_colgroup, k_tbody, k_tfoot, k_thead})) {
        if (!inScope(k_tbody, Scope::Table) && !inScope(k_thead, Scope::Table) && !inScope(k_tfoot, Scope::Table))
          return;
        clearBackTo({k_tbody, k_tfoot, k_thead});
        pop();
        mode_ = Mode::InTable;
        return startIn(mode_, t);
      }
      return startInTable(t);
    case Mode::InRow:
      if (tag == k_th || tag == k_td) {
        clearBackTo({k_tr});
        insertHtml(tag, &t);
        mode_ = Mode::InCell;
        // The marker keeps formatting from outside the table out of the cell and that of the cell
        // in it; the end of the cell clears back to it.
        insertMarker();
        return;
      }
      if (oneOf(tag, {k_caption, k_col, k_colgroup, k_tbody, k_tfoot, k_thead, k_tr})) {
        if (!inScope(k_tr, Scope::Table)) return;
        clearBackTo({k_tr});
        pop();
        mode_ = Mode::InTableBody;
        return startIn(mode_, t);
      }
      return startInTable(t);
    case Mode::InCell:
      if (oneOf(tag, {k_caption, k_col, k_colgroup, k_tbody, k_td, k_tfoot, k_th, k_thead, k_tr})) {
        if (!inScope(k_td, Scope::Table) && !inScope(k_th, Scope::Table)) return;
        closeCell();
        return startIn(mode_, t);
      }
      return startInBody(t);
    case Mode::InSelect:
      return startInSelect(t);
    case Mode::InSelectInTable:
      if (oneOf(tag, {k_caption, k_table, k_tbody, k_tfoot, k_thead, k_tr, k_td, k_th})) {
        // A table tag ends the select. Once resetMode has found the mode of the table around it,
        // the tag is read again.
        popUntil(k_select);
        resetMode();
        return startIn(mode_, t);
      }
      return startInSelect(t);
    case Mode::InTemplate: {
      if (oneOf(tag, {k_base, k_basefont, k_bgsound, k_link, k_meta, k_noframes, k_script, k_style, k_template,
                      k_title}))
        return startInHead(t);
      // The first tag that is not for the head shows what the template holds: a td, for example,
      // makes it behave like the inside of a row.
      Mode next = Mode::InBody;
      if (oneOf(tag, {k_caption, k_colgroup, k_tbody, k_tfoot, k_thead}))
        next = Mode::InTable;
      else if (tag == k_col)
        next = Mode::InColumnGroup;
      else if (tag == k_tr)
        next = Mode::InTableBody;
      else if (tag == k_td || tag == k_th)
        next = Mode::InRow;
      // The choice replaces the template's own entry, so that resetMode comes back to it when
      // something nested in the template closes.
      if (!templateModes_.empty()) templateModes_.back() = next;
      mode_ = next;
      return startIn(mode_, t);
    }
    case Mode::AfterBody:
    case Mode::AfterAfterBody:
      if (tag == k_html) return startInBody(t);
      // Anything else after the end of the body is still part of the body.
      mode_ = Mode::InBody;
      return startIn(mode_, t);
    case Mode::InFrameset:
      if (tag == k_html) return startInBody(t);
      if (tag == k_frameset) return insertHtml(k_frameset, &t);
      if (tag == k_frame) {
        insertHtml(k_frame, &t);
        pop();
        return;
      }
      if (tag == k_noframes) return startInHead(t);
      return;
    case Mode::AfterFrameset:
    case Mode::AfterAfterFrameset:
      if (tag == k_html) return startInBody(t);
      if (tag == k_noframes) return startInHead(t);
      return;
  }
}

void TreeBuilder::startInHead(TagToken& t) {
  const uint32_t tag = t.tag;
  // Starts an element whose content is text. The tokenizer must be switched before this start tag
  // returns, since it looks at the kind of text right afterwards; the mode is saved before it is
  // overwritten, for the end tag to restore.
  auto textElement = [&](Tokenizer::Text kind) {
    insertHtml(tag, &t);
    if (tokenizer_) tokenizer_->switchTo(kind, t.name);
    original_ = mode_;
    mode_ = Mode::Text;
  };
  switch (tag) {
    case k_html:
      return startInBody(t);
    case k_base:
    case k_basefont:
    case k_bgsound:
    case k_link:
    case k_meta:
      insertHtml(tag, &t);
      pop();
      return;
    case k_title:
      return textElement(Tokenizer::Text::Rcdata);
    case k_noscript:
      insertHtml(tag, &t);
      mode_ = Mode::InHeadNoscript;
      return;
    case k_noframes:
    case k_style:
      return textElement(Tokenizer::Text::Rawtext);
    case k_script:
      return textElement(Tokenizer::Text::ScriptData);
    case k_template:
      insertHtml(tag, &t);
      // The marker and the entry in templateModes_ belong together, and endTemplate takes both
      // away again.
      insertMarker();
      framesetOk_ = false;
      mode_ = Mode::InTemplate;
      templateModes_.push_back(Mode::InTemplate);
      return;
    case k_head:
      return;
    default:
      // The tag does not belong in a head, so the head ends here and the tag is read again after
      // it.
      pop();
      mode_ = Mode::AfterHead;
      return startIn(mode_, t);
  }
}

void TreeBuilder::startInBody(TagToken& t) {
  const uint32_t tag = t.tag;
  // Like textElement in startInHead, for the elements that the body reads as plain text.
  auto rawText = [&](Tokenizer::Text kind) {
    insertHtml(tag, &t);
    if (tokenizer_) tokenizer_->switchTo(kind, t.name);
    original_ = mode_;
    mode_ = Mode::Text;
  };
  // A paragraph ends before a block: "<p>a<div>" closes the p. One that stands outside an open
  // button stays open, because the button ends the search.
  auto closePInButtonScope = [&] {
    if (inScope(k_p, Scope::Button)) closeP();
  };
  switch (tag) {
    case k_html:
      return;
    case k_base:
    case k_basefont:
    case k_bgsound:
    case k_link:
    case k_meta:
    case k_noframes:
    case k_script:
    case k_style:
    case k_template:
    case k_title:
      return startInHead(t);
    case k_body:
      // A second body tag adds no element; it only rules out a frameset.
      if (stack_.size() > 1 && isHtml(1, k_body) && !topOf(k_template)) framesetOk_ = false;
      return;
    case k_frameset:
      // The body, when there is one, is the second element on the stack, and it can be replaced
      // only as long as nothing visible has come.
      if (stack_.size() < 2 || !isHtml(1, k_body) || !framesetOk_) return;
      // The frameset takes the body's place, and what the body held is no part of the page.
      while (stack_.size() > 1) pop();
      // A title found in the body goes with it, and the next one counts as the first again.
      if (titleInBody_) {
        title_.clear();
        titleSeen_ = titleInBody_ = false;
      }
      insertHtml(k_frameset, &t);
      mode_ = Mode::InFrameset;
      return;
    case k_address: case k_article: case k_aside: case k_blockquote: case k_center: case k_details:
    case k_dialog: case k_dir: case k_div: case k_dl: case k_fieldset: case k_figcaption: case k_figure:
    case k_footer: case k_header: case k_hgroup: case k_main: case k_menu: case k_nav: case k_ol: case k_p:
    case k_search: case k_section: case k_summary: case k_ul:
      closePInButtonScope();
      insertHtml(tag, &t);
      return;
    case k_h1: case k_h2: case k_h3: case k_h4: case k_h5: case k_h6:
      closePInButtonScope();
      // Headings do not nest directly: an h2 right inside an h1 closes the h1 first.
      if (!stack_.empty() && stack_.back().ns == kHtml && isHeading(stack_.back().tag)) pop();
      insertHtml(tag, &t);
      return;
    case k_pre:
    case k_listing:
      closePInButtonScope();
      insertHtml(tag, &t);
      // Set after the element is in; startTag, endTag, comment and doctype clear it on their way
      // in, so it lasts for the next token only.
      skipNewline_ = true;
      framesetOk_ = false;
      return;
    case k_form:
      // Forms do not nest, so a second one is ignored. Inside a template the rule does not hold,
      // and the pointer is left alone there.
      if (formPointerSet_ && !topOf(k_template)) return;
      closePInButtonScope();
      insertHtml(tag, &t);
      if (!topOf(k_template)) {
        form_ = uint32_t(stack_.size());
        formPointerSet_ = true;
      }
      return;
    case k_li:
    case k_dd:
    case k_dt: {
      framesetOk_ = false;
      // The item closes only when it is itself the nearest stop. In "<li><div><li>" the div is no
      // stop and the first li ends; in "<li><ul><li>" the ul is nearer and the outer li stays
      // open.
      uint32_t stop = listStops_.empty() ? 0 : listStops_.back();
      if (tag == k_li) {
        uint32_t li = topOf(k_li);
        if (li && li == stop) {
          generateImpliedEndTags(k_li);
          popUntil(k_li);
        }
      } else {
        uint32_t dd = topOf(k_dd), dt = topOf(k_dt);
        // dd and dt close each other, so whichever of the two is open higher counts.
        uint32_t d = std::max(dd, dt);
        if (d && d == stop) {
          uint32_t which = dd > dt ? k_dd : k_dt;
          generateImpliedEndTags(which);
          popUntil(which);
        }
      }
      closePInButtonScope();
      insertHtml(tag, &t);
      return;
    }
    case k_plaintext:
      closePInButtonScope();
      insertHtml(tag, &t);
      // No end tag is given, as nothing ends this text: the rest of the page belongs to the
      // element.
      if (tokenizer_) tokenizer_->switchTo(Tokenizer::Text::Plaintext);
      return;
    case k_button:
      if (inScope(k_button)) {
        generateImpliedEndTags();
        popUntil(k_button);
      }
      reconstructFormatting();
      insertHtml(tag, &t);
      framesetOk_ = false;
      return;
    case k_a:
      // Links do not nest: one still listed since the marker is ended before the new one opens.
      if (listed_.count(keyOf(lastMarker(), k_a))) {
        size_t k = std::string::npos;
        for (size_t j = formatting_.size(); j-- > sinceMarker();) {
          if (formatting_[j].tag == k_a) {
            k = j;
            break;
          }
        }
        if (k != std::string::npos) {
          // Kept because the adoption below can move or remove the entry and the element.
          uint32_t el = formatting_[k].element;
          adoptionAgency(k_a);
          // The same element, if the adoption left it in the list or on the stack.
          for (size_t j = formatting_.size(); j-- > 0;)
            if (formatting_[j].tag == k_a && formatting_[j].element == el && el) {
              removeFormatting(j);
              break;
            }
          // After the adoption the old position may lie past the end of the stack or hold another
          // element, hence the tests before anything is taken out.
          if (el && el <= stack_.size() && isHtml(el - 1, k_a) && !stack_[el - 1].listed) removeAt(el - 1);
        }
      }
      reconstructFormatting();
      insertHtml(tag, &t);
      // The order matters: pushFormatting lists whatever is on top of the stack.
      pushFormatting(t);
      return;
    case k_b: case k_big: case k_code: case k_em: case k_font: case k_i: case k_s: case k_small:
    case k_strike: case k_strong: case k_tt: case k_u:
      reconstructFormatting();
      insertHtml(tag, &t);
      pushFormatting(t);
      return;
    case k_nobr:
      reconstructFormatting();
      if (inScope(k_nobr)) {
        adoptionAgency(k_nobr);
        // Ending the earlier nobr may have closed other listed elements, which are opened again
        // before the new one.
        reconstructFormatting();
      }
      insertHtml(tag, &t);
      pushFormatting(t);
      return;
    case k_applet:
    case k_marquee:
    case k_object:
      reconstructFormatting();
      insertHtml(tag, &t);
      // Formatting begun inside such an element ends with it; the end tag clears back to this
      // marker.
      insertMarker();
      framesetOk_ = false;
      return;
    case k_table:
      // In quirks mode a table may stand inside a paragraph; otherwise "<p>a<table>" ends the
      // paragraph first.
      if (!quirks_) closePInButtonScope();
      insertHtml(tag, &t);
      framesetOk_ = false;
      mode_ = Mode::InTable;
      return;
    case k_area: case k_br: case k_embed: case k_img: case k_keygen: case k_wbr:
      reconstructFormatting();
      insertHtml(tag, &t);
      pop();
      framesetOk_ = false;
      return;
    case k_input: {
      reconstructFormatting();
      insertHtml(tag, &t);
      pop();
      const auto type = t.attribute("type");
      // A hidden input shows nothing and so does not stand in the way of a frameset.
      if (!type || !lowerEquals(*type, "hidden")) framesetOk_ = false;
      return;
    }
    case k_param:
    case k_source:
    case k_track:
      insertHtml(tag, &t);
      pop();
      return;
    case k_hr:
      closePInButtonScope();
      insertHtml(tag, &t);
      pop();
      framesetOk_ = false;
      return;
    case k_image:
      // The token itself is rewritten, and then read as an img.
      t.tag = k_img;
      t.name = "img";
      return startInBody(t);
    case k_textarea:
      insertHtml(tag, &t);
      skipNewline_ = true;
      if (tokenizer_) tokenizer_->switchTo(Tokenizer::Text::Rcdata, t.name);
      original_ = mode_;
      framesetOk_ = false;
      mode_ = Mode::Text;
      return;
    case k_xmp:
      closePInButtonScope();
      reconstructFormatting();
      framesetOk_ = false;
      return rawText(Tokenizer::Text::Rawtext);
    case k_iframe:
      framesetOk_ = false;
      return rawText(Tokenizer::Text::Rawtext);
    case k_noembed:
      return rawText(Tokenizer::Text::Rawtext);
    case k_select:
      reconstructFormatting();
      insertHtml(tag, &t);
      framesetOk_ = false;
      // mode_ still names the table mode even when the tag came here by way of fostering or from a
      // cell, and it decides whether table tags may end the select.
      if (mode_ == Mode::InTable || mode_ == Mode::InCaption || mode_ == Mode::InTableBody || mode_ == Mode::InRow ||
          mode_ == Mode::InCell)
        mode_ = Mode::InSelectInTable;
      else
        mode_ = Mode::InSelect;
      return;
    case k_optgroup:
    case k_option:
      if (currentIs(k_option)) pop();
      reconstructFormatting();
      insertHtml(tag, &t);
      return;
    case k_rb:
    case k_rtc:
      if (inScope(k_ruby)) generateImpliedEndTags();
      insertHtml(tag, &t);
      return;
    case k_rp:
    case k_rt:
      // An rtc may hold these two, so it stays open, while rb and rtc above close it as well.
      if (inScope(k_ruby)) generateImpliedEndTags(k_rtc);
      insertHtml(tag, &t);
      return;
    case k_math:
      reconstructFormatting();
      insertForeign(t, Ns::MathMl);
      return;
    case k_svg:
      reconstructFormatting();
      insertForeign(t, Ns::Svg);
      return;
    // Parts of a table or page that stand where they do not belong are ignored; their content is
    // read as if the tag were not there.
    case k_caption: case k_col: case k_colgroup: case k_frame: case k_head: case k_tbody: case k_td:
    case k_tfoot: case k_th: case k_thead: case k_tr:
      return;
    default:
      reconstructFormatting();
      insertHtml(tag, &t);
      return;
  }
}

void TreeBuilder::startInTable(TagToken& t) {
  const uint32_t tag = t.tag;
  switch (tag) {
    case k_caption:
      // Whatever still stands open above the table is closed first, so that the new part stands
      // directly in the table.
      clearBackTo({k_table});
      insertMarker();
      insertHtml(tag, &t);
      mode_ = Mode::InCaption;
      return;
    case k_colgroup:
      clearBackTo({k_table});
      insertHtml(tag, &t);
      mode_ = Mode::InColumnGroup;
      return;
    case k_col:
      clearBackTo({k_table});
      insertHtml(k_colgroup);
      mode_ = Mode::InColumnGroup;
      return startIn(mode_, t);
    case k_tbody:
    case k_tfoot:
    case k_thead:
      clearBackTo({k_table});
      insertHtml(tag, &t);
      mode_ = Mode::InTableBody;
      return;
    case k_td:
    case k_th:
    case k_tr:
      clearBackTo({k_table});
      // The missing parts are made one by one: a td right inside a table gets its tbody here, its
      // tr in InTableBody, and is itself inserted in InRow.
      insertHtml(k_tbody);
      mode_ = Mode::InTableBody;
      return startIn(mode_, t);
    case k_table:
      if (!inScope(k_table, Scope::Table)) return;
      // A table directly inside another ends the first, so "<table><table>" gives two tables side
      // by side. Inside a cell this is not reached, as the body's rules apply there.
      popUntil(k_table);
      resetMode();
      return startIn(mode_, t);
    case k_style:
    case k_script:
    case k_template:
      return startInHead(t);
    case k_input: {
      const auto type = t.attribute("type");
      // Only a hidden input stays in the table; any other is moved out in front of it like
      // ordinary content.
      if (type && lowerEquals(*type, "hidden")) {
        insertHtml(tag, &t);
        pop();
        return;
      }
      break;
    }
    case k_form:
      if (topOf(k_template) || formPointerSet_) return;
      insertHtml(tag, &t);
      // The form is closed at once and holds nothing. pop clears form_ again, but formPointerSet_
      // stays and keeps other forms out until the end tag.
      form_ = uint32_t(stack_.size());
      formPointerSet_ = true;
      pop();
      return;
    default:
      break;
  }
  // Everything else follows the body's rules and is placed in front of the table. The flag covers
  // this one call; left on, it would also move content that belongs in the table.
  fostering_ = true;
  startInBody(t);
  fostering_ = false;
}

// A select takes little more than options and groups. Tags without a case here are ignored, while
// their text is still read as the select's.
void TreeBuilder::startInSelect(TagToken& t) {
  const uint32_t tag = t.tag;
  switch (tag) {
    case k_html:
      return startInBody(t);
    case k_option:
      if (currentIs(k_option)) pop();
      insertHtml(tag, &t);
      return;
    case k_optgroup:
      if (currentIs(k_option)) pop();
      if (currentIs(k_optgroup)) pop();
      insertHtml(tag, &t);
      return;
    case k_hr:
      if (currentIs(k_option)) pop();
      if (currentIs(k_optgroup)) pop();
      insertHtml(tag, &t);
      pop();
      return;
    // A select start tag inside a select works as its end tag and opens no new one.
    case k_select:
      if (!inSelectScope(k_select)) return;
      popUntil(k_select);
      resetMode();
      return;
    // These cannot stand in a select: they end it and are then read again in the mode around it.
    case k_input:
    case k_keygen:
    case k_textarea:
      if (!inSelectScope(k_select)) return;
      popUntil(k_select);
      resetMode();
      return startIn(mode_, t);
    case k_script:
    case k_template:
      return startInHead(t);
    default:
      return;
  }
}

// ---- the insertion modes: end tags ------------------------------------------------------------

void TreeBuilder::endIn(Mode m, TagToken& t) {
  // The counterpart of startIn: where an end tag belongs to an outer part, the inner one is
  // closed, mode_ is set and the same tag is read again.
  const uint32_t tag = t.tag;
  switch (m) {
    case Mode::Initial:
      quirks_ = true;
      mode_ = Mode::BeforeHtml;
      return endIn(mode_, t);
    case Mode::BeforeHtml:
      // Only these four end tags bring the missing elements into being; any other is ignored
      // before the page has begun.
      if (!oneOf(tag, {k_head, k_body, k_html, k_br})) return;
      insertHtml(k_html);
      mode_ = Mode::BeforeHead;
      return endIn(mode_, t);
    case Mode::BeforeHead:
      if (!oneOf(tag, {k_head, k_body, k_html, k_br})) return;
      insertHtml(k_head);
      head_ = uint32_t(stack_.size());
      headSeen_ = true;
      mode_ = Mode::InHead;
      return endIn(mode_, t);
    case Mode::InHead:
      if (tag == k_head) {
        pop();
        mode_ = Mode::AfterHead;
        return;
      }
      if (tag == k_template) return endTemplate();
      if (!oneOf(tag, {k_body, k_html, k_br})) return;
      pop();
      mode_ = Mode::AfterHead;
      return endIn(mode_, t);
    case Mode::InHeadNoscript:
      if (tag == k_noscript) {
        pop();
        mode_ = Mode::InHead;
        return;
      }
      if (tag != k_br) return;
      pop();
      mode_ = Mode::InHead;
      return endIn(mode_, t);
    case Mode::AfterHead:
      if (tag == k_template) return endTemplate();
      if (!oneOf(tag, {k_body, k_html, k_br})) return;
      insertHtml(k_body);
      mode_ = Mode::InBody;
      return endIn(mode_, t);
    case Mode::InBody:
      return endInBody(t);
    case Mode::Text:
      // The tag's name needs no test, because the tokenizer ends such a text only at the end tag
      // of its own element.
      pop();
      mode_ = original_;
      return;
    case Mode::InTable:
      return endInTable(t);
    case Mode::InTableText:
      flushTableText();
      return endIn(mode_, t);
    case Mode::InCaption:
      if (tag == k_caption || tag == k_table) {
        if (!inScope(k_caption, Scope::Table)) return;
        generateImpliedEndTags();
        popUntil(k_caption);
        clearFormattingToMarker();
        mode_ = Mode::InTable;
        if (tag == k_table) return endIn(mode_, t);
        return;
      }
      if (oneOf(tag, {k_body, k_col, k_colgroup, k_html, k_tbody, k_td, k_tfoot, k_th, k_thead, k_tr})) return;
      return endInBody(t);
    case Mode::InColumnGroup:
      if (tag == k_colgroup) {
        if (!currentIs(k_colgroup)) return;
        pop();
        mode_ = Mode::InTable;
        return;
      }
      if (tag == k_col) return;
      if (tag == k_template) return endTemplate();
      if (!currentIs(k_colgroup)) return;
      pop();
      mode_ = Mode::InTable;
      return endIn(mode_, t);
    case Mode::InTableBody:
      if (oneOf(tag, {k_tbody, k_tfoot, k_thead})) {
        if (!inScope(tag, Scope::Table)) return;
        clearBackTo({k_tbody, k_tfoot, k_thead});
        pop();
        mode_ = Mode::InTable;
        return;
      }
      if (tag == k_table) {
        if (!inScope(k_tbody, Scope::Table) && !inScope(k_thead, Scope::Table) && !inScope(k_tfoot, Scope::Table))
          return;
        clearBackTo({k_tbody, k_tfoot, k_thead});
        pop();
        mode_ = Mode::InTable;
        return endIn(mode_, t);
      }
      if (oneOf(tag, {k_body, k_caption, k_col, k_colgroup, k_html, k_td, k_th, k_tr})) return;
      return endInTable(t);
    case Mode::InRow:
      if (tag == k_tr) {
        if (!inScope(k_tr, Scope::Table)) return;
        clearBackTo({k_tr});
        pop();
        mode_ = Mode::InTableBody;
        return;
      }
      if (tag == k_table) {
        // A table's end tag inside a row closes the layers one mode at a time: the row here, the
        // section in InTableBody and the table itself in InTable.
        if (!inScope(k_tr, Scope::Table)) return;
        clearBackTo({k_tr});
        pop();
        mode_ = Mode::InTableBody;
        return endIn(mode_, t);
      }
      if (oneOf(tag, {k_tbody, k_tfoot, k_thead})) {
        if (!inScope(tag, Scope::Table) || !inScope(k_tr, Scope::Table)) return;
        clearBackTo({k_tr});
        pop();
        mode_ = Mode::InTableBody;
        return endIn(mode_, t);
      }
      if (oneOf(tag, {k_body, k_caption, k_col, k_colgroup, k_html, k_td, k_th})) return;
      return endInTable(t);
    case Mode::InCell:
      // The end tag must name the kind of cell that is open: a th end tag does not close a td.
      if (tag == k_td || tag == k_th) {
        if (!inScope(tag, Scope::Table)) return;
        generateImpliedEndTags();
        popUntil(tag);
        clearFormattingToMarker();
        mode_ = Mode::InRow;
        return;
      }
      if (oneOf(tag, {k_body, k_caption, k_col, k_colgroup, k_html})) return;
      if (oneOf(tag, {k_table, k_tbody, k_tfoot, k_thead, k_tr})) {
        // The end tag of a table part that is not open is ignored and leaves the cell as it is.
        if (!inScope(tag, Scope::Table)) return;
        closeCell();
        return endIn(mode_, t);
      }
      return endInBody(t);
    case Mode::InSelect:
      return endInSelect(t);
    case Mode::InSelectInTable:
      if (oneOf(tag, {k_caption, k_table, k_tbody, k_tfoot, k_thead, k_tr, k_td, k_th})) {
        // Stricter than for start tags: the select ends only when the part that is to be closed is
        // really open.
        if (!inScope(tag, Scope::Table)) return;
        popUntil(k_select);
        resetMode();
        return endIn(mode_, t);
      }
      return endInSelect(t);
    case Mode::InTemplate:
      if (tag == k_template) return endTemplate();
      return;
    case Mode::AfterBody:
      if (tag == k_html) {
        mode_ = Mode::AfterAfterBody;
        return;
      }
      mode_ = Mode::InBody;
      return endIn(mode_, t);
    case Mode::InFrameset:
      if (tag == k_frameset) {
        if (stack_.size() <= 1) return;
        pop();
        // Only the end of the outermost frameset leaves this mode; the end of an inner one returns
        // to the frameset around it.
        if (!currentIs(k_frameset)) mode_ = Mode::AfterFrameset;
      }
      return;
    case Mode::AfterFrameset:
      if (tag == k_html) mode_ = Mode::AfterAfterFrameset;
      return;
    case Mode::AfterAfterBody:
      mode_ = Mode::InBody;
      return endIn(mode_, t);
    case Mode::AfterAfterFrameset:
      return;
  }
}

// The order matters: the elements go first, then the formatting back to the template's marker,
// then its mode, so that resetMode sees the mode of an outer template, if there is one.
void TreeBuilder::endTemplate() {
  if (!topOf(k_template)) return;
  generateImpliedEndTagsThoroughly();
  popUntil(k_template);
  clearFormattingToMarker();
  if (!templateModes_.empty()) templateModes_.pop_back();
  resetMode();
}

void TreeBuilder::endInBody(TagToken& t) {
  const uint32_t tag = t.tag;
  switch (tag) {
    case k_template:
      return endTemplate();
    case k_body:
      if (!inScope(k_body)) return;
      // The body stays on the stack, so that whatever follows its end tag still goes into it.
      mode_ = Mode::AfterBody;
      return;
    case k_html:
      if (!inScope(k_body)) return;
      mode_ = Mode::AfterBody;
      return endIn(mode_, t);
    case k_address: case k_article: case k_aside: case k_blockquote: case k_button: case k_center:
    case k_details: case k_dialog: case k_dir: case k_div: case k_dl: case k_fieldset: case k_figcaption:
    case k_figure: case k_footer: case k_header: case k_hgroup: case k_listing: case k_main: case k_menu:
    case k_nav: case k_ol: case k_pre: case k_search: case k_section: case k_summary: case k_ul:
      if (!inScope(tag)) return;
      generateImpliedEndTags();
      popUntil(tag);
      return;
    case k_form:
      if (!topOf(k_template)) {
        // The position is kept before the pointer is cleared. The form is then taken out from
        // wherever it stands: in "<form><div></form>" the div stays open.
        uint32_t node = form_;
        formPointerSet_ = false;
        form_ = 0;
        if (!node || node < scopeBoundary(Scope::Default)) return;
        generateImpliedEndTags();
        removeAt(node - 1);
        return;
      }
      if (!inScope(k_form)) return;
      generateImpliedEndTags();
      popUntil(k_form);
      return;
    case k_p:
      // An end tag without a paragraph makes an empty one, which still separates the words around
      // it.
      if (!inScope(k_p, Scope::Button)) insertHtml(k_p);
      closeP();
      return;
    case k_li:
      if (!inScope(k_li, Scope::ListItem)) return;
      generateImpliedEndTags(k_li);
      popUntil(k_li);
      return;
    case k_dd:
    case k_dt:
      if (!inScope(tag)) return;
      generateImpliedEndTags(tag);
      popUntil(tag);
      return;
    case k_h1: case k_h2: case k_h3: case k_h4: case k_h5: case k_h6:
      // Any heading's end tag closes whichever heading is open, so that an h3 end tag ends an h1.
      if (!inScope(k_h1) && !inScope(k_h2) && !inScope(k_h3) && !inScope(k_h4) && !inScope(k_h5) && !inScope(k_h6))
        return;
      generateImpliedEndTags();
      popUntilOneOf({k_h1, k_h2, k_h3, k_h4, k_h5, k_h6});
      return;
    case k_a: case k_b: case k_big: case k_code: case k_em: case k_font: case k_i: case k_nobr: case k_s:
    case k_small: case k_strike: case k_strong: case k_tt: case k_u:
      // False means that no such element was listed, and the tag then closes like any other.
      if (!adoptionAgency(tag)) anyOtherEndTagInBody(tag);
      return;
    case k_applet:
    case k_marquee:
    case k_object:
      if (!inScope(tag)) return;
      generateImpliedEndTags();
      popUntil(tag);
      clearFormattingToMarker();
      return;
    case k_br: {
      // Read as a br start tag; a fresh token drops the attributes of the end tag.
      TagToken br;
      br.tag = k_br;
      br.name = "br";
      return startInBody(br);
    }
    default:
      return anyOtherEndTagInBody(tag);
  }
}

void TreeBuilder::anyOtherEndTagInBody(uint32_t tag) {
  // The tag is ignored when a special element stands above the nearest open element of its name:
  // in "<span><div></span>" the div keeps the span open.
  const uint32_t node = topOf(tag);
  const uint32_t special = specials_.empty() ? 0 : specials_.back();
  if (!node || node < special) return;
  generateImpliedEndTags(tag);
  while (stack_.size() >= node) pop();
}

void TreeBuilder::endInTable(TagToken& t) {
  const uint32_t tag = t.tag;
  if (tag == k_table) {
    if (!inScope(k_table, Scope::Table)) return;
    popUntil(k_table);
    resetMode();
    return;
  }
  if (oneOf(tag, {k_body, k_caption, k_col, k_colgroup, k_html, k_tbody, k_td, k_tfoot, k_th, k_thead, k_tr})) return;
  if (tag == k_template) return endTemplate();
  // As in startInTable: the body's rules apply, and a paragraph made here for a lone p end tag
  // goes in front of the table.
  fostering_ = true;
  endInBody(t);
  fostering_ = false;
}

void TreeBuilder::endInSelect(TagToken& t) {
  switch (t.tag) {
    case k_optgroup:
      // The end of a group also ends an option directly inside it; an option in any other place
      // stays, and then the group does not close either.
      if (currentIs(k_option) && stack_.size() >= 2 && isHtml(stack_.size() - 2, k_optgroup)) pop();
      if (currentIs(k_optgroup)) pop();
      return;
    case k_option:
      if (currentIs(k_option)) pop();
      return;
    case k_select:
      if (!inSelectScope(k_select)) return;
      popUntil(k_select);
      resetMode();
      return;
    case k_template:
      return endTemplate();
    default:
      return;
  }
}

}  // namespace platform::html
