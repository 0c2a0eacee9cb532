// Command-line converter: loads a document with the engine's readers and saves it with its writers, or renders
// its pages as PNG pictures.
#include <QBuffer>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>

#include <cerrno>
#include <cstdio>
#include <cctype>
#include <cstring>
#include <exception>
#include <iostream>
#include <string>
#include <vector>

#include "WPIo.h"
#include "WPPagePaint.h"
#include "WPPagination.h"
#include "WPPaintImage.h"
#include "WPQtPlatform.h"

using namespace zant;

namespace {

constexpr const char* kUsage =
    "usage: zant-convert [--format NAME] [--options WORDS] [--input-format NAME] [--input-options WORDS] "
    "INPUT OUTPUT\n"
    "       zant-convert [--input-format NAME] [--input-options WORDS] INPUT OUTPUT.png [--page N] [--dpi D]\n"
    "       zant-convert [--input-format NAME] [--input-options WORDS] --page-count INPUT\n"
    "       zant-convert [--input-format NAME] [--input-options WORDS] --page-sizes INPUT\n"
    "       zant-convert --list-formats\n"
    "INPUT or OUTPUT '-' means standard input or output.\n";

struct TArguments {
  std::string Format;
  std::string Options;
  std::string InputFormat;
  std::string InputOptions;
  bool HasInputOptions = false;
  bool ListFormats = false;
  bool PageCount = false;  // print the number of pages of INPUT instead of converting it
  bool PageSizes = false;  // with PageCount: print each page's width and height in points instead
  std::string Page;  // PNG output: one page (1-based), else every page
  std::string Dpi;
  std::vector<std::string> Files;
};

int Fail(const std::string& message) {
  std::fprintf(stderr, "zant-convert: %s\n", message.c_str());
  return 1;
}

std::string ExtensionOf(const std::string& path) {
  const size_t slash = path.find_last_of('/');
  const size_t dot = path.find_last_of('.');
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return std::string();
  return path.substr(dot + 1);
}

// Option words are "-word," each; a bare list such as "codepage1250" is accepted too.
std::string NormaliseOptions(const std::string& words) {
  if (words.empty() || words.front() == '-') return words;
  return "-" + words;
}

bool ParseArguments(int argc, char** argv, TArguments& args, std::string& error) {
  for (int i = 1; i < argc; ++i) {
    std::string arg = argv[i];
    // "--name=value" is the same as "--name value".
    std::string inlineValue;
    bool hasInlineValue = false;
    if (arg.size() > 2 && arg.compare(0, 2, "--") == 0) {
      const size_t equals = arg.find('=');
      if (equals != std::string::npos) {
        inlineValue = arg.substr(equals + 1);
        arg.resize(equals);
        hasInlineValue = true;
      }
    }
    auto value = [&](std::string& target) {
      if (hasInlineValue) {
        target = inlineValue;
        return true;
      }
      if (i + 1 >= argc) {
        error = "missing value after " + arg;
        return false;
      }
      target = argv[++i];
      return true;
    };
    if (arg == "--format") {
      if (!value(args.Format)) return false;
    } else if (arg == "--options") {
      if (!value(args.Options)) return false;
    } else if (arg == "--input-format") {
      if (!value(args.InputFormat)) return false;
    } else if (arg == "--input-options") {
      if (!value(args.InputOptions)) return false;
      args.HasInputOptions = true;
    } else if (arg == "--page") {
      if (!value(args.Page)) return false;
    } else if (arg == "--dpi") {
      if (!value(args.Dpi)) return false;
    } else if (arg == "--list-formats") {
      args.ListFormats = true;
    } else if (arg == "--page-count") {
      args.PageCount = true;
    } else if (arg == "--page-sizes") {
      args.PageCount = true;
      args.PageSizes = true;
    } else if (arg == "--help" || arg == "-h") {
      std::fputs(kUsage, stdout);
      std::exit(0);
    } else if (arg.size() > 2 && arg.compare(0, 2, "--") == 0) {
      error = "unknown option " + arg;
      return false;
    } else {
      args.Files.push_back(arg);
    }
  }
  if (args.ListFormats) return true;
  if (args.PageCount) {
    if (args.Files.size() != 1) {
      error = "--page-count expects one INPUT (see --help)";
      return false;
    }
    if (!args.Format.empty() || !args.Page.empty() || !args.Dpi.empty()) {
      error = "--page-count takes no output options";
      return false;
    }
    return true;
  }
  if (args.Files.size() != 2) {
    error = "expected INPUT and OUTPUT (see --help)";
    return false;
  }
  return true;
}

void ListFormats() {
  const TWPBasicEnviroment& environment = WPEnvironment();
  std::printf("readers:\n");
  for (const TWPReaderClass& c : environment.Readers()) std::printf("  %s\n", c.ClassName.c_str());
  std::printf("writers:\n");
  for (const TWPWriterClass& c : environment.Writers()) {
    std::string names;
    for (const std::string& name : c.FormatNames) names += (names.empty() ? "" : ", ") + name;
    std::printf("  %s (%s)\n", c.ClassName.c_str(), names.c_str());
  }
}

bool ReadAll(std::FILE* file, std::vector<uint8_t>& data) {
  uint8_t chunk[65536];
  for (;;) {
    const size_t n = std::fread(chunk, 1, sizeof(chunk), file);
    data.insert(data.end(), chunk, chunk + n);
    if (n < sizeof(chunk)) return !std::ferror(file);
  }
}

bool IsPngName(const std::string& path) {
  std::string extension = ExtensionOf(path);
  for (char& c : extension) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return extension == "png";
}

// A whole number in [low, high]; false for anything else.
bool ParseNumber(const std::string& text, int low, int high, int& out) {
  if (text.empty() || text.size() > 9) return false;
  int value = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return false;
    value = value * 10 + (c - '0');
  }
  if (value < low || value > high) return false;
  out = value;
  return true;
}

// out.png becomes out-3.png for page 3.
std::string NumberedName(const std::string& path, int page) {
  const size_t dot = path.find_last_of('.');
  return path.substr(0, dot) + "-" + std::to_string(page) + path.substr(dot);
}

constexpr int kMaxDpi = 2400;
// Pages are laid out once at this resolution, for page counts and pictures alike.
constexpr int kLayoutResolution = 1440;
constexpr int64_t kMaxPixels = int64_t{1} << 28;  // a page picture of at most 1 GB

// Renders one laid-out page on white at dpi dots per inch and writes it as PNG through a temporary file. The
// page was laid out once at the layout resolution; painting only scales it, so every dpi shows the same lines.
int WritePagePng(TWPPagePainter& painter, const TWPVirtPage& page, int dpi, const std::string& path) {
  const int64_t width = (int64_t{page.Width} * dpi + page.ResolutionX / 2) / std::max(1, page.ResolutionX);
  const int64_t height = (int64_t{page.Height} * dpi + page.ResolutionY / 2) / std::max(1, page.ResolutionY);
  if (width <= 0 || height <= 0 || width * height > kMaxPixels) {
    return Fail("page " + std::to_string(page.PageNumber + 1) + " is too large to render");
  }
  QImage image(static_cast<int>(width), static_cast<int>(height), QImage::Format_RGB32);
  if (image.isNull()) return Fail("not enough memory to render page " + std::to_string(page.PageNumber + 1));
  image.fill(Qt::white);
  {
    QPainter qp(&image);
    qp.setRenderHint(QPainter::Antialiasing, true);
    qp.setRenderHint(QPainter::TextAntialiasing, true);
    qp.setRenderHint(QPainter::SmoothPixmapTransform, true);
    qp.scale(qreal(dpi) / std::max(1, page.ResolutionX), qreal(dpi) / std::max(1, page.ResolutionY));
    TWPQtCanvas canvas(qp);
    painter.PaintPage(canvas, page);
  }
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  if (!image.save(&buffer, "PNG")) return Fail("cannot encode '" + path + "' as PNG");
  TWPSafeFileStream stream(path);
  if (!stream.Open()) return Fail("cannot write '" + path + "': " + std::strerror(errno));
  if (stream.Write(bytes.constData(), static_cast<size_t>(bytes.size())) != static_cast<size_t>(bytes.size()) ||
      !stream.Commit()) {
    return Fail("cannot write '" + path + "': " + std::strerror(errno));
  }
  return 0;
}

// The engine as the program's editor sets it up: pages laid out at the layout resolution, tables kept
// from breaking across pages.
void SetUpEngine(TWPRTFEngineBasis& engine) {
  engine.SetResolution(kLayoutResolution, kLayoutResolution);
  engine.SetOption(wpfDontBreakTables, true);
}

// Rendering needs no screen: without a display the offscreen platform plugin is used.
void UseOffscreenWithoutDisplay() {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && qEnvironmentVariableIsEmpty("DISPLAY") &&
      qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY")) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
  }
}

// Paginates the body with fields showing their results. Page counts and rendered pages come from the same
// layout.
int LayOut(TWPFieldResults& fields, TWPRTFDataBlock& body) {
  try {
    fields.Paginate(body);
  } catch (const std::exception& e) {
    return Fail(std::string("cannot lay out the document: ") + e.what());
  }
  return 0;
}

// Lays the document out with the installed fonts at the layout resolution and prints its page count, or
// each page's size in points.
int PrintPageCount(int argc, char** argv, TWPRTFDataCollection& document, bool sizes) {
  UseOffscreenWithoutDisplay();
  QGuiApplication application(argc, argv);
  TWPQtPlatform platform;
  TWPRTFEngineBasis engine(document, platform);
  SetUpEngine(engine);
  TWPPaginator paginator(engine);
  TWPFieldResults fields(engine, &paginator);
  TWPRTFDataBlock* body = document.CheckHasBody();
  if (const int rc = LayOut(fields, *body); rc != 0) return rc;
  if (!sizes) {
    std::printf("%d\n", paginator.PageCount(*body));
    return 0;
  }
  TWPVirtPageList& pages = paginator.Pages(*body);
  for (int i = 0; i < pages.Count(); ++i) {
    std::printf("%.1f %.1f\n", pages.Page(i).WidthTwips / 20.0, pages.Page(i).HeightTwips / 20.0);
  }
  return 0;
}

int RenderPng(int argc, char** argv, TWPRTFDataCollection& document, const TArguments& args, const std::string& output) {
  int dpi = 96;
  if (!args.Dpi.empty() && !ParseNumber(args.Dpi, 10, kMaxDpi, dpi)) {
    return Fail("--dpi must be a whole number from 10 to " + std::to_string(kMaxDpi));
  }
  int onlyPage = 0;
  if (!args.Page.empty() && !ParseNumber(args.Page, 1, 1000000, onlyPage)) {
    return Fail("--page must be a page number from 1");
  }
  UseOffscreenWithoutDisplay();
  QGuiApplication application(argc, argv);
  TWPQtPlatform platform;
  TWPRTFEngineBasis engine(document, platform);
  SetUpEngine(engine);
  TWPPaginator paginator(engine);
  TWPFieldResults fields(engine, &paginator);
  TWPRTFDataBlock* body = document.CheckHasBody();
  if (const int rc = LayOut(fields, *body); rc != 0) return rc;
  TWPVirtPageList& pages = paginator.Pages(*body);
  TWPPagePainter painter(engine, paginator);
  painter.SetFieldResults(&fields);
  painter.Options.Printing = true;  // as printed: no screen marks, display slots as for printout
  if (onlyPage > 0) {
    if (onlyPage > pages.Count()) {
      return Fail("page " + std::to_string(onlyPage) + " does not exist: the document has " +
                  std::to_string(pages.Count()) + " pages");
    }
    return WritePagePng(painter, pages.Page(onlyPage - 1), dpi, output);
  }
  for (int i = 0; i < pages.Count(); ++i) {
    if (const int rc = WritePagePng(painter, pages.Page(i), dpi, NumberedName(output, i + 1)); rc != 0) return rc;
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  TArguments args;
  std::string error;
  if (!ParseArguments(argc, argv, args, error)) return Fail(error);
  if (args.ListFormats) {
    ListFormats();
    return 0;
  }
  const std::string& input = args.Files[0];
  const std::string output = args.PageCount ? std::string("pages.png") : args.Files[1];

  const bool png = args.Format.empty() && output != "-" && IsPngName(output);
  if (!png && (!args.Page.empty() || !args.Dpi.empty())) return Fail("--page and --dpi apply to PNG output only");

  // The writer first: an unknown output format is reported before anything is read.
  std::string writeFormat = png ? std::string("ANSI") : args.Format;
  if (writeFormat.empty()) writeFormat = output == "-" ? "ANSI" : ExtensionOf(output);
  if (writeFormat.empty() || FindWriterClass(writeFormat, std::string()) == nullptr) {
    return Fail("unknown output format '" + (writeFormat.empty() ? output : writeFormat) + "'");
  }
  const std::string writeOptions = NormaliseOptions(args.Options);
  const std::string readOptions = NormaliseOptions(args.HasInputOptions ? args.InputOptions : args.Options);

  TWPRTFDataCollection document;
  try {
    TWPLoadParams load;
    load.FormatString = (args.InputFormat.empty() ? std::string("AUTO") : args.InputFormat) + readOptions;
    load.Extension = input == "-" ? std::string() : ExtensionOf(input);
    load.FileName = input == "-" ? std::string() : input;
    if (input == "-") {
      // Standard input cannot seek back after its first bytes are looked at, so it is read whole.
      std::vector<uint8_t> data;
      if (!ReadAll(stdin, data)) return Fail("cannot read standard input");
      TWPMemoryStream stream(std::move(data));
      LoadFromStream(document, stream, load);
    } else {
      TWPFileStream stream;
      errno = 0;
      if (!stream.OpenRead(input)) {
        const int code = errno;
        return Fail("cannot read '" + input + "': " + (code != 0 ? std::strerror(code) : "not a regular file"));
      }
      LoadFromStream(document, stream, load);
    }
  } catch (const std::exception& e) {
    return Fail("cannot read '" + input + "': " + e.what());
  }

  if (args.PageCount) return PrintPageCount(argc, argv, document, args.PageSizes);
  if (png) return RenderPng(argc, argv, document, args, output);

  TWPSaveParams save;
  save.FormatString = writeFormat + writeOptions;
  save.FileName = output == "-" ? std::string() : output;
  if (output == "-") {
    TWPFileStream stream;
    stream.Attach(stdout);
    if (!SaveToStream(document, stream, save) || !stream.Close()) return Fail("cannot write standard output");
    return 0;
  }
  TWPSafeFileStream stream(output);
  if (!stream.Open()) return Fail("cannot write '" + output + "': " + std::strerror(errno));
  if (!SaveToStream(document, stream, save)) return Fail("cannot write '" + output + "'");
  if (!stream.Commit()) return Fail("cannot write '" + output + "': " + std::strerror(errno));
  return 0;
}
