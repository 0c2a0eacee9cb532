// RTF reader: the keywords and groups of pictures, shapes and the engine's own objects.
#include "WPIOReadRTFImpl.h"

namespace zant {

// Collects the keywords and named parts of pictures and shapes in m_pict and m_shape until their
// groups close. PictureDestination opens the groups, PictureProperty fills in the values, and
// FinishPictureGroup completes the picture or shape once the depth falls below the one recorded
// for it. Names that come before a picture wait in pending fields until StartPicture takes them.
void TWPRTFReader::TImpl::PictureProperty(uint32_t action, uint32_t extra, int32_t param) {
  // An engine object written as a field takes its values first; they leave the text collected so far.
  if (action == raObjectValue && ReadObjectFieldValue(extra, param)) return;
  FlushText();
  switch (action) {
    case raPictureType: {
      // The two empty names only fill the places 0 and 1, so the param is the index itself: 4
      // gives "PNG". Numbers outside 2 to 6 leave the type as it was.
      static const char* const kNames[] = {"", "", "BMP", "EMF", "PNG", "JPG", "PICT"};
      if (param >= 2 && param <= 6) m_pict.TypeName = kNames[param];
      return;
    }
    case raMetafile: m_pict.TypeName = "EMF"; return;
    case raWMetafile: m_pict.TypeName = "WMF"; m_pict.MapMode = param; return;
    case raDIBitmap: m_pict.TypeName = "BMP"; return;
    case raWBitmap: if (param == 0) m_pict.TypeName = "BMP"; return;
    case raPicWidth: m_pict.Width = param; return;
    case raPicHeight: m_pict.Height = param; return;
    case raPicGoalWidth: m_pict.GoalWidth = param; return;
    case raPicGoalHeight: m_pict.GoalHeight = param; return;
    case raPicScaleX: m_pict.ScaleX = param; return;
    case raPicScaleY: m_pict.ScaleY = param; return;
    case raPicCrop:
      // The mask keeps the side within 0 to 3: left, top, right, bottom.
      switch (extra & 3) {
        case 0: m_pict.CropLeft = param; break;
        case 1: m_pict.CropTop = param; break;
        case 2: m_pict.CropRight = param; break;
        default: m_pict.CropBottom = param; break;
      }
      return;
    case raPicPosition: m_pict.PositionMode = param; return;
    case raPicRelX: m_pict.RelX = param; return;
    case raPicRelY: m_pict.RelY = param; return;
    case raPicWrap: m_pict.Wrap = param; return;
    case raShapeRect:
      if (m_shape.Active) m_shape.Rect[extra & 3] = param;
      return;
    case raShapeValue: SetShapeValue(static_cast<int>(extra), param); return;
    default: return;
  }
}

// A picture group: its bytes and properties are collected until it closes.
void TWPRTFReader::TImpl::StartPicture(const char* typeName) {
  State().Dest = dPicture;
  // The reset must come before the pending names are taken, or it would wipe them again.
  m_pict = TWPReadPictData();
  TakePendingPictureNames();
  if (typeName != nullptr) m_pict.TypeName = typeName;
  m_pictBinary = false;
  m_pictNibble = -1;
  m_pictDepth = m_depth;
}

// Cases that return without a new Dest let the group's content be read on, so a picture group
// inside raShpPict or raNonShpPict still opens through raPict.
void TWPRTFReader::TImpl::PictureDestination(const TWPRTFTagParams& tag) {
  TGroupState& state = State();
  switch (tag.Action) {
    case raPict:
      if (state.Dest == dShapeResult || m_opt.LoadHas(kLoadNoPictures)) return SkipGroup();
      return StartPicture(nullptr);
    case raNonShpPict:
      // The second form of a picture is skipped when the first was taken, so it does not appear
      // twice; raShpPict clears the mark for the next pair.
      if (m_shapePictTaken) return SkipGroup();
      return;
    case raWptObj:
      if (m_opt.LoadHas(kLoadNoObjects)) return SkipGroup();
      return StartPicture("WPTOBJ");
    case raShpPict: m_shapePictTaken = false; return;
    case raShpInst:
      StartShape();
      state.Dest = dShapeInst;
      return;
    case raShpRslt: state.Dest = dShapeResult; return;
    case raShpTxt: return StartShapeText();
    case raShpProp: state.Dest = dShapeProp; return;
    case raShpName: return BufferGroup(dShapeName);
    case raShpValue: return BufferGroup(dShapeValue);
    case raPicName: return BufferGroup(dPicName);
    case raPicSource: return BufferGroup(dPicSource);
    default: return SkipGroup();
  }
}

void TWPRTFReader::TImpl::FinishPictureGroup(uint8_t oldDest) {
  switch (oldDest) {
    case dPicture:
      // Groups nested in the picture must not finish it: for one opened at depth 5, an inner group
      // closing back to 5 does nothing, and its own end at depth 4 completes it.
      if (m_pictDepth >= 0 && m_depth < m_pictDepth) FinishPicture();
      return;
    case dPicName: case dPicSource: {
      // Inside the engine's object group they belong to it; before a standard picture, to the next one.
      std::string& target = m_pictDepth >= 0 ? (oldDest == dPicName ? m_pict.Name : m_pict.Source)
                                             : (oldDest == dPicName ? m_pendingPicName : m_pendingPicSource);
      target = std::string(TrimView(m_buffer));
      m_buffer.clear();
      return;
    }
    case dShapeName:
      // The name is held here until the value group that follows it closes.
      m_shape.PropName = std::string(TrimView(m_buffer));
      m_buffer.clear();
      return;
    case dShapeValue:
      // The view points into m_buffer, so the buffer is cleared only afterwards. Clearing the name
      // keeps a later value without one from being applied to this property.
      ApplyShapeProperty(m_shape.PropName, TrimView(m_buffer));
      m_shape.PropName.clear();
      m_buffer.clear();
      return;
    case dShapeInst:
      // The same depth test as for pictures, made only while a shape is active.
      if (m_shape.Active && m_depth < m_shape.Depth) FinishShape();
      return;
    default:
      return;
  }
}

}  // namespace zant
