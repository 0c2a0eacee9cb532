// Command-line converter: loads a document with the engine's readers and saves it with its writers, or renders
// its pages as PNG pictures.
// Built twice: as zant-convert, which converts with the engine alone and starts quickly, and with
// ZANT_CONVERT_RENDERER as zant-convert-render, which also lays pages out and paints them through Qt.
// zant-convert hands page pictures and page counts to the rendering build beside it.
#ifdef ZANT_CONVERT_RENDERER
#include <QBuffer>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#endif

#include <unistd.h>

#include <csignal>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cctype>
#include <cstring>
#include <exception>
#include <functional>
#include <iostream>
#include <string>
#include <vector>

#include "WPCodePages.h"
#include "WPIo.h"
#ifdef ZANT_CONVERT_RENDERER
#include "WPPagePaint.h"
#include "WPPagination.h"
#include "WPPaintImage.h"
#include "WPQtPlatform.h"
#include "ZPDFExport.h"
#endif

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

// Reads standard input whole, up to the size any input stream may have.
bool ReadAll(std::FILE* file, std::vector<uint8_t>& data, std::string& error) {
  uint8_t chunk[65536];
  for (;;) {
    const size_t n = std::fread(chunk, 1, sizeof(chunk), file);
    if (static_cast<int64_t>(data.size() + n) >= kMaxStreamSize) {
      error = "standard input is larger than " + std::to_string(kMaxStreamSize >> 20) + " MB";
      return false;
    }
    data.insert(data.end(), chunk, chunk + n);
    if (n < sizeof(chunk)) {
      if (std::ferror(file)) error = "cannot read standard input";
      return !std::ferror(file);
    }
  }
}

// Whether a reader class takes the format name ("AUTO" chooses one itself).
bool IsKnownReadFormat(const std::string& formatString) {
  const std::string name = FormatNameOf(formatString);
  if (name.empty() || SameTextIgnoreCase(name, "AUTO")) return true;
  for (const TWPReaderClass& c : WPEnvironment().Readers()) {
    if (c.AcceptsFormat(name)) return true;
  }
  return false;
}

// The code page a "-codepageN" option word names is one the text converters know; the word without
// digits means the system's page.
bool CheckCodePageOption(const std::string& options, std::string& error) {
  const std::string lower = FormatOptionPart(options);
  const size_t at = lower.find("-codepage");
  if (at == std::string::npos) return true;
  size_t end = at + 9;
  while (end < lower.size() && std::isdigit(static_cast<unsigned char>(lower[end]))) ++end;
  const std::string digits = lower.substr(at + 9, end - at - 9);
  if (digits.empty()) return true;
  const int codePage = digits.size() > 6 ? -1 : std::stoi(digits);
  // The single-byte pages with tables of their own, UTF-8, the double-byte pages, and 0 for the system's.
  const bool singleByte = codePage == 874 || (codePage >= 1250 && codePage <= 1258);
  if (codePage == 0 || singleByte || codePage == kCodePageUTF8 || IsDoubleByteCodePage(codePage)) return true;
  error = "unknown code page " + digits;
  return false;
}

// The temporary file being written, removed when a signal stops the converter before it is renamed.
char g_temporaryPath[PATH_MAX + 1];
volatile std::sig_atomic_t g_hasTemporary = 0;

extern "C" void RemoveTemporaryAndStop(int signal) {
  if (g_hasTemporary != 0) ::unlink(g_temporaryPath);
  std::signal(signal, SIG_DFL);
  std::raise(signal);
}

void CatchStopSignals() {
  for (const int signal : {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGPIPE}) std::signal(signal, RemoveTemporaryAndStop);
}

void WatchTemporary(const std::string& path) {
  g_hasTemporary = 0;
  if (path.size() > PATH_MAX) return;
  std::memcpy(g_temporaryPath, path.c_str(), path.size() + 1);
  g_hasTemporary = 1;
}

void ForgetTemporary() { g_hasTemporary = 0; }

// Writes bytes to a file the safe way (temporary file, renamed on success); 0 or the failure's exit code.
int WriteSafely(const std::string& path, const std::function<bool(TWPStream&)>& write) {
  TWPSafeFileStream stream(path);
  if (!stream.Open()) return Fail("cannot write '" + path + "': " + stream.Error());
  WatchTemporary(stream.TemporaryPath());
  const bool written = write(stream);
  const bool committed = written && stream.Commit();
  ForgetTemporary();
  if (!written) return Fail("cannot write '" + path + "'");
  if (!committed) return Fail("cannot write '" + path + "': " + stream.Error());
  return 0;
}

bool HasExtension(const std::string& path, const char* wanted) {
  std::string extension = ExtensionOf(path);
  for (char& c : extension) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return extension == wanted;
}

bool IsPngName(const std::string& path) { return HasExtension(path, "png"); }

#ifndef ZANT_CONVERT_RENDERER
// Starts the rendering build of the converter, found beside this program, with the same arguments; it
// takes over the process, standard input and output included. Returns only on failure.
int RunRenderer(char** argv) {
  std::string self(PATH_MAX + 1, '\0');
  const ssize_t n = ::readlink("/proc/self/exe", self.data(), self.size() - 1);
  if (n <= 0) return Fail("cannot find the rendering part of the converter");
  self.resize(static_cast<size_t>(n));
  const std::string renderer = self.substr(0, self.find_last_of('/') + 1) + "zant-convert-render";
  ::execv(renderer.c_str(), argv);
  return Fail("cannot start '" + renderer + "': " + std::strerror(errno));
}
#else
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

// A page picture is one image in memory of at most 1 GB; 1200 dots per inch keeps A4 and Letter pages
// well inside that (about 140 million pixels).
constexpr int kMaxDpi = 1200;
// Pages are laid out once at this resolution, for page counts and pictures alike.
constexpr int kLayoutResolution = 1440;
constexpr int64_t kMaxPixels = int64_t{1} << 28;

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
  return WriteSafely(path, [&](TWPStream& stream) {
    return stream.Write(bytes.constData(), static_cast<size_t>(bytes.size())) == static_cast<size_t>(bytes.size());
  });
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
  // All pages or none: when a page fails, the pictures of the pages before it go too.
  std::vector<std::string> written;
  for (int i = 0; i < pages.Count(); ++i) {
    const std::string name = NumberedName(output, i + 1);
    if (const int rc = WritePagePng(painter, pages.Page(i), dpi, name); rc != 0) {
      for (const std::string& earlier : written) ::unlink(earlier.c_str());
      return rc;
    }
    written.push_back(name);
  }
  return 0;
}

// Exports the pages as a PDF file, as printed.
int ExportPdf(int argc, char** argv, TWPRTFDataCollection& document, const std::string& output) {
  UseOffscreenWithoutDisplay();
  QGuiApplication application(argc, argv);
  try {
    ExportDocumentToPdf(document, output);
  } catch (const std::exception& e) {
    return Fail(e.what());
  }
  return 0;
}

#endif  // ZANT_CONVERT_RENDERER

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
  const bool pdf = args.Format.empty() && output != "-" && HasExtension(output, "pdf");
  if (!png && (!args.Page.empty() || !args.Dpi.empty())) return Fail("--page and --dpi apply to PNG output only");

  // The writer first: an unknown output format is reported before anything is read.
  std::string writeFormat = png || pdf ? std::string("ANSI") : args.Format;
  if (writeFormat.empty()) writeFormat = output == "-" ? "ANSI" : ExtensionOf(output);
  if (writeFormat.empty() || FindWriterClass(writeFormat, std::string()) == nullptr) {
    return Fail("unknown output format '" + (writeFormat.empty() ? output : writeFormat) + "'");
  }
  const std::string writeOptions = NormaliseOptions(args.Options);
  const std::string readOptions = NormaliseOptions(args.HasInputOptions ? args.InputOptions : args.Options);
  if (!args.InputFormat.empty() && !IsKnownReadFormat(args.InputFormat)) {
    return Fail("unknown input format '" + args.InputFormat + "'");
  }
  for (const std::string* options : {&writeOptions, &readOptions}) {
    if (!CheckCodePageOption(*options, error)) return Fail(error);
  }
#ifndef ZANT_CONVERT_RENDERER
  if (args.PageCount || png || pdf) return RunRenderer(argv);
#endif
  CatchStopSignals();

  TWPRTFDataCollection document;
  try {
    TWPLoadParams load;
    load.FormatString = (args.InputFormat.empty() ? std::string("AUTO") : args.InputFormat) + readOptions;
    load.Extension = input == "-" ? std::string() : ExtensionOf(input);
    load.FileName = input == "-" ? std::string() : input;
    if (input == "-") {
      // Standard input cannot seek back after its first bytes are looked at, so it is read whole.
      std::vector<uint8_t> data;
      if (!ReadAll(stdin, data, error)) return Fail(error);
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

#ifdef ZANT_CONVERT_RENDERER
  if (args.PageCount) return PrintPageCount(argc, argv, document, args.PageSizes);
  if (png) return RenderPng(argc, argv, document, args, output);
  if (pdf) return ExportPdf(argc, argv, document, output);
#endif

  TWPSaveParams save;
  save.FormatString = writeFormat + writeOptions;
  save.FileName = output == "-" ? std::string() : output;
  if (output == "-") {
    TWPFileStream stream;
    stream.Attach(stdout);
    if (!SaveToStream(document, stream, save) || !stream.Close()) return Fail("cannot write standard output");
    return 0;
  }
  return WriteSafely(output, [&](TWPStream& stream) { return SaveToStream(document, stream, save); });
}
