#include "platform/html/TableReader.h"

#include <algorithm>

#include "platform/html/Tokenizer.h"
#include "platform/html/TreeBuilder.h"

namespace platform::html {

bool HasTag(std::string_view text) {
  for (size_t p = text.find('<'); p != std::string_view::npos; p = text.find('<', p + 1)) {
    if (p + 1 < text.size()) {
      char c = text[p + 1];
      if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '/' || c == '!' || c == '?') return true;
    }
  }
  return false;
}

void RawTables::addEmpty() {
  if (!empty_.empty() && empty_.back().first + empty_.back().length == size_)
    ++empty_.back().length;
  else
    empty_.push_back({uint32_t(size_), 1, empty_.empty() ? 0 : empty_.back().before + empty_.back().length});
  ++size_;
}

const RawTable& RawTables::lookUp(size_t t) const {
  static const RawTable kNothing;
  // The last run that begins at or before t.
  auto run = std::upper_bound(empty_.begin(), empty_.end(), t, [](size_t t, const Run& r) { return t < r.first; });
  --run;
  if (t < size_t(run->first) + run->length) return kNothing;
  return records_[t - run->before - run->length];
}

RawPage ReadTables(std::string_view utf8) {
  // One pass: the tokenizer hands each token to the tree construction as it reads it, and the
  // tree construction keeps only what the tables need of it, so that the page's size costs
  // little memory whatever its shape.
  RawPage page;
  TreeBuilder builder(page);
  Tokenizer tokenizer(utf8, builder);
  builder.setTokenizer(&tokenizer);
  tokenizer.run();
  return page;
}

}  // namespace platform::html
