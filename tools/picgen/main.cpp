// picgen OUTDIR: draws every picture of the program and writes it as a PNG file into OUTDIR
// (the program folder of a build). The ".kep" pictures and the style pictures without an
// extension are PNG files too: the program recognises pictures by their content.
#include <cstdio>
#include <filesystem>
#include <string>
#include <system_error>

#include "Pictures.h"
#include "PngWriter.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: picgen OUTDIR\n");
    return 2;
  }
  const std::filesystem::path out = argv[1];
  std::error_code ec;
  std::filesystem::create_directories(out, ec);
  if (ec) {
    std::fprintf(stderr, "picgen: cannot create %s: %s\n", out.c_str(), ec.message().c_str());
    return 1;
  }

  std::vector<picgen::PictureJob> jobs;
  for (auto group : {picgen::ButtonPictures, picgen::BarPictures, picgen::RowPictures, picgen::SplashPictures,
                     picgen::IconPictures, picgen::PointerPictures}) {
    auto part = group();
    jobs.insert(jobs.end(), part.begin(), part.end());
  }

  int failed = 0;
  for (const auto& job : jobs) {
    picgen::Canvas c = job.draw();
    auto png = picgen::EncodePng(c.width(), c.height(), job.alpha, c.Bytes(job.alpha));
    const std::string path = (out / job.name).string();
    if (!picgen::WriteFile(path, png)) {
      std::fprintf(stderr, "picgen: cannot write %s\n", path.c_str());
      ++failed;
    }
  }
  return failed ? 1 : 0;
}
