// The embedded object classes compiled into the program, by class name and by file extension.
#include "WPOBJ_Image.h"
#include "WPTextObj.h"

namespace zant {

namespace {

TWPObjectCreator ImageOfType(std::string type) {
  return [type]() -> std::shared_ptr<TWPObject> {
    auto image = std::make_shared<TWPOImage>();
    image->SetTypeString(type);
    return image;
  };
}

}  // namespace

std::vector<std::pair<std::string, TWPObjectCreator>> BuiltInObjectClasses() {
  return {
      {"TWPOImage", ImageOfType({})},
      {"TWPOJpgImage", ImageOfType("JPG")},
      {"TWPOGifImage", ImageOfType("GIF")},
      {"TWPOShape", [] { return std::make_shared<TWPOShape>(); }},
      {"TWPOCustomShape", [] { return std::make_shared<TWPOCustomShape>(); }},
      {"BMP", ImageOfType("BMP")},
      {"WMF", ImageOfType("WMF")},
      {"EMF", ImageOfType("EMF")},
      {"JPEG", ImageOfType("JPEG")},
      {"JPG", ImageOfType("JPG")},
  };
}

}  // namespace zant
