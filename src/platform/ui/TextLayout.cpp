#include "platform/ui/TextLayout.h"

#include <algorithm>
#include <cctype>
#include <cmath>

namespace ui {

ScreenFace ScreenFaceOf(const Font& f) {
  std::string n;
  for (char ch : f.name) n += char(std::tolower(static_cast<unsigned char>(ch)));
  auto has = [&](const char* s) { return n.find(s) != std::string::npos; };
  ScreenFace face;
  if (has("courier") || has("mono") || has("fixed") || has("console") || has("terminal")) {
    face.family = ScreenFace::Mono;
    face.name = "Courier New";
  } else if (has("times") || has("roman") || has("georgia") || (has("serif") && !has("sans"))) {
    face.family = ScreenFace::Serif;
    face.name = "Times New Roman";
  } else {
    face.family = ScreenFace::Sans;
    face.name = "Arial";
  }
  face.bold = f.bold;
  face.italic = f.italic;
  // Points at 96 dots an inch: the program's 8-point texts are 11 pixels.
  face.pixels = std::max(6, int(std::lround(f.size * 4.0 / 3.0)));
  return face;
}

std::string NormalizeBreaks(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\r') {
      out += '\n';
      if (i + 1 < text.size() && text[i + 1] == '\n') ++i;
    } else {
      out += text[i];
    }
  }
  return out;
}

std::vector<std::string> WrapLines(std::string_view text, int width, const MeasureText& measure) {
  std::vector<std::string> lines;
  std::string all = NormalizeBreaks(text);
  size_t start = 0;
  for (;;) {
    size_t nl = all.find('\n', start);
    std::string para = all.substr(start, nl == std::string::npos ? std::string::npos : nl - start);
    if (width <= 0 || measure(para) <= width) {
      lines.push_back(para);
    } else {
      // Greedy: as many words as fit; the blanks at a break are dropped.
      size_t pos = 0;
      while (pos < para.size()) {
        size_t end = pos, fit = std::string::npos;
        while (end < para.size()) {
          size_t wordEnd = para.find(' ', end);
          if (wordEnd == std::string::npos) wordEnd = para.size();
          if (measure(std::string_view(para).substr(pos, wordEnd - pos)) > width && fit != std::string::npos) break;
          fit = wordEnd;
          end = wordEnd;
          while (end < para.size() && para[end] == ' ') ++end;
        }
        lines.push_back(para.substr(pos, fit - pos));
        pos = end;
      }
    }
    if (nl == std::string::npos) break;
    start = nl + 1;
  }
  return lines;
}

int TabStopWidth(const MeasureText& measure) {
  // The average width of the small letters, as Windows takes a font's average character.
  static constexpr std::string_view kLetters = "abcdefghijklmnopqrstuvwxyz";
  int average = std::max(1, int(measure(kLetters) / double(kLetters.size()) + 0.5));
  return 8 * average;
}

TabbedLine LayTabs(std::string_view line, const MeasureText& measure) {
  TabbedLine out;
  int stop = TabStopWidth(measure);
  int blank = std::max(1, int(measure(" ") + 0.5));
  int x = 0;
  size_t start = 0;
  for (;;) {
    size_t tab = line.find('\t', start);
    size_t end = tab == std::string_view::npos ? line.size() : tab;
    out.starts.push_back(x);
    x += int(measure(line.substr(start, end - start)) + 0.5);
    if (tab == std::string_view::npos) break;
    // The first stop at least a blank after the text: a piece that ends just before a stop
    // does not run into the next one.
    x = (x + blank + stop - 1) / stop * stop;
    start = tab + 1;
  }
  out.end = x;
  return out;
}

}  // namespace ui
