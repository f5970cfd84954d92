// What each way of moving the cursor costs on this terminal, in bytes.
#include "kit/frame_writer.h"

#include <algorithm>

namespace kit {
namespace {

constexpr size_t Unreachable = 1 << 20;

}  // namespace

size_t FrameWriter::CupCost(int y, int x) const {
  if (y == 0 && x == 0 && !s_.Home.empty()) return s_.Home.size();
  if (s_.Cup.Usable) return s_.Cup.Cost(y, x);
  return 12;
}

// What it costs to move right from `from` to `to` by writing the cells in
// between again, as they are shown: only where the pen draws them as they are.
size_t FrameWriter::OverwriteCost(int y, int from, int to, const Cell* row) const {
  if (!pen_.Known || to >= cols_) return Unreachable;
  const Cell* shown = &shown_[static_cast<size_t>(y) * ScreenColumns];
  size_t n = 0;
  for (int x = from; x < to; ++x) {
    const Cell c = row[x];
    // Frames are drawn left to right, so the cells behind the cursor's way
    // are shown already; kept because writing them again is right only
    // then, and a frame drawn in another order must not break it.
    if (!(c == shown[x])) return Unreachable;
    const GlyphBytes& g = GlyphOf(c);
    if (!SamePen(LookOf(c.Attr), pen_.Is) || (useAcs_ && (g.Acs ? 1 : 0) != pen_.Acs)) return Unreachable;
    n += g.Size;
    if (n > 16) return Unreachable;
  }
  return n;
}

// The cheapest way along a row from column `from` to `to`, not counting
// writing cells again; Unreachable where there is none.
size_t FrameWriter::AlongCost(int from, int to) const {
  if (from == to) return 0;
  size_t best = Unreachable;
  const int d = to - from;
  if (d > 0) {
    if (s_.Cuf.Usable) best = std::min(best, s_.Cuf.Cost(d));
    if (!s_.Cuf1.empty() && d <= 4) best = std::min(best, s_.Cuf1.size() * static_cast<size_t>(d));
  } else {
    if (s_.Cub.Usable) best = std::min(best, s_.Cub.Cost(-d));
    if (!s_.Cub1.empty() && -d <= 4) best = std::min(best, s_.Cub1.size() * static_cast<size_t>(-d));
    if (!s_.Cr.empty() && to == 0) best = std::min(best, s_.Cr.size());
  }
  if (s_.Hpa.Usable) best = std::min(best, s_.Hpa.Cost(to));
  return best;
}

}  // namespace kit
