// The too-small notice, drawn in place of a frame.
#include "kit/frame_writer.h"

namespace kit {

void FrameWriter::Notice(const std::vector<NoticeLine>& lines, std::string& out) {
  SetCursorLevel(0, out);
  SetPen(Look{}, -1, out);
  out += s_.Clear;
  cy_ = cx_ = 0;
  for (const NoticeLine& l : lines) {
    AppendCup(l.Row, l.Column, out);
    out += l.Text;
  }
  // The notice is not the screen: the next frame is drawn whole.
  whole_ = true;
  cy_ = cx_ = -1;
}

}  // namespace kit
