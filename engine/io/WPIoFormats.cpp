// The formats built into the engine, registered in one place and in their fixed order.
#include "WPIOANSI.h"
#include "WPIOHTMLReader.h"
#include "WPIOHTMLWriter.h"
#include "WPIOReadRTF.h"
#include "WPIOUNICODE.h"
#include "WPIOWriteRTF.h"
#include "WPIo.h"

namespace zant {

void RegisterStandardFormats(TWPBasicEnviroment& environment) {
  // Native WPT (rank wpfrWPT) comes first once it exists.
  environment.RegisterReader(MakeReaderClass<TWPUNITextReader>("TWPUNITextReader", wpfrUnicode));
  environment.RegisterWriter(MakeWriterClass<TWPUNITextWriter>("TWPUNITextWriter", wpfrUnicode, {"UNICODE", "UNI"}));
  environment.RegisterReader(MakeReaderClass<TWPHTMLReader>("TWPHTMLReader", wpfrHTML));
  environment.RegisterWriter(MakeWriterClass<TWPHTMLWriter>("TWPHTMLWriter", wpfrHTML, {"HTML", "HTM"}));
  environment.RegisterReader(MakeReaderClass<TWPRTFReader>("TWPRTFReader", wpfrRTF));
  environment.RegisterWriter(MakeWriterClass<TWPRTFWriter>("TWPRTFWriter", wpfrRTF, {"RTF", "DOC"}));
  environment.RegisterReader(MakeReaderClass<TWPTextReader>("TWPTextReader", wpfrPlain));
  environment.RegisterWriter(MakeWriterClass<TWPTextWriter>("TWPTextWriter", wpfrPlain, {"ANSI", "TXT"}));
}

}  // namespace zant
