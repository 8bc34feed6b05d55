#include "platform/html/TableReader.h"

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
