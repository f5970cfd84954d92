// Input: waits for a key, a mouse report, a signal or a resize, and turns
// what ncurses decoded into the PC's key codes.
#include <poll.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <vector>

#include "kit/signals.h"
#include "kit/terminal_impl.h"
#include "kit/terminal_keys.h"

namespace kit {

int Terminal::Impl::Decode(int kind, wint_t wc) {
  if (kind != KEY_CODE_YES) return KeyCodeForChar(static_cast<char32_t>(wc));
  const int k = static_cast<int>(wc);
  if (k == PasteStartKey || k == PasteEndKey) {
    inPaste = k == PasteStartKey;
    return NoKey;
  }
  if (k == X10MouseKey) {
    ReadX10Report();
    return NoKey;
  }
  if (k == KEY_MOUSE) {
    // Reports that arrive together are queued, and getmouse hands them out
    // newest first. Each is taken as if it had come alone.
    std::vector<MEVENT> events;
    for (MEVENT ev; getmouse(&ev) == OK;) events.push_back(ev);
    for (auto ev = events.rbegin(); ev != events.rend() && !inPaste; ++ev)
      for (const MouseReport& r : MouseReportsFor(ev->bstate, ev->x, ev->y)) reports.push_back(r);
    return NoKey;
  }
  const int code = KeyCodeForKey(k);
  if (code != NoKey || k <= KEY_MAX) return code;
  const char* name = keyname(k);
  return name ? KeyCodeForKeyName(name) : NoKey;
}

void Terminal::Impl::ReadX10Report() {
  // The bytes as they come, with no key sequence looked for in them:
  // coordinates from 0x80 up are not UTF-8.
  keypad(keys, FALSE);
  wtimeout(keys, ReportByteWaitMs);
  int bytes[3];
  int got = 0;
  for (; got < 3; ++got) {
    const int c = wgetch(keys);
    if (c == ERR) break;  // cut short by a pause
    // Or by a control: the start of what came next, which can no longer be
    // told from its middle (curses takes nothing back to decode it again).
    // It is dropped too, with all that came with it.
    if (c < 32) {
      nodelay(keys, TRUE);
      while (wgetch(keys) != ERR) {
      }
      break;
    }
    bytes[got] = c;
  }
  keypad(keys, TRUE);
  nodelay(keys, TRUE);
  if (got < 3 || inPaste) return;
  for (const MouseReport& r : X10MouseReports(bytes[0], bytes[1], bytes[2])) reports.push_back(r);
}

int Terminal::Impl::ReadWaiting(int threshold) {
  if (!reports.empty()) {
    const MouseReport r = reports.front();
    reports.pop_front();
    return mouse.Feed(r, threshold, MouseTracker::Clock::now());
  }
  wint_t wc = 0;
  const int kind = wget_wch(keys, &wc);
  if (kind == ERR) return NothingWaiting;
  const int code = Decode(kind, wc);
  // A paste is not typing: nothing in it acts, Ctrl-C neither.
  return inPaste ? NoKey : code;
}

bool Terminal::Impl::InputWhileSending() const {
  // A serial line sends slower than frames are made while a key is held:
  // they would queue in its buffer, and the highlight crawl on after the
  // key is let go. Keys that come while it sends share the next frame. A
  // pseudo-terminal says nothing of what it holds (0), and is not paced.
  const int fd = output >= 0 ? output : STDOUT_FILENO;
  int queued = 0;
  if (ioctl(fd, TIOCOUTQ, &queued) != 0 || queued <= 0) return false;
  // The clock is read only once something is queued, not for every frame.
  const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(SendingWaitMs);
  do {
    if (std::chrono::steady_clock::now() >= until) return false;
    pollfd fds[2] = {{STDIN_FILENO, POLLIN, 0}, {SignalWakeFd(), POLLIN, 0}};
    if (poll(fds, fds[1].fd >= 0 ? 2 : 1, 10) <= 0) continue;
    if (fds[1].revents) DrainSignalWake();                          // its news is looked at next
    return (fds[0].revents & (POLLHUP | POLLERR | POLLNVAL)) == 0;  // gone: the key wait finds out
  } while (ioctl(fd, TIOCOUTQ, &queued) == 0 && queued > 0);
  return false;
}

uint8_t Terminal::NextCode() {
  if (!TerminalAvailable()) throw Interrupt{SIGHUP};
  Impl& t = *impl_;
  t.TakeOver();
  t.mouse.BeginRead();
  int idleReads = 0;  // readable yet nothing to read: the terminal has gone
  for (;;) {
    if (const int sig = PendingSignal()) throw Interrupt{sig};
    if (TakeContinued()) t.Continue();
    if (TakeResize()) t.UpdateSize();
    // Whatever has come already is read before anything is drawn, so that
    // keys faster than the link cost one frame, not one each.
    const int code = t.ReadWaiting(MouseThreshold);
    if (code == BreakKey) throw Interrupt{SIGINT};
    if (code != Impl::NothingWaiting) {
      idleReads = 0;
      if (code >= 0 && !t.tooSmall) return static_cast<uint8_t>(code);
      continue;
    }
    int timeout = -1;
    if (const auto at = t.mouse.RepeatAt()) {
      const auto now = MouseTracker::Clock::now();
      const int repeat = t.mouse.Repeat(now);
      if (repeat >= 0 && !t.tooSmall) return static_cast<uint8_t>(repeat);
      if (const auto next = t.mouse.RepeatAt())
        timeout = static_cast<int>(std::chrono::ceil<std::chrono::milliseconds>(*next - now).count());
    }
    if (t.inPaste && (timeout < 0 || timeout > Impl::PasteQuietMs)) timeout = Impl::PasteQuietMs;
    // Nothing waits: the screen as the keys read so far have left it, once
    // the last frame has gone out.
    if (t.InputWhileSending()) continue;
    t.Present();
    pollfd fds[2] = {{STDIN_FILENO, POLLIN, 0}, {SignalWakeFd(), POLLIN, 0}};
    const int n = poll(fds, fds[1].fd >= 0 ? 2 : 1, timeout);
    if (n == 0 && timeout == Impl::PasteQuietMs) t.inPaste = false;
    if (n <= 0) continue;
    if (fds[1].revents) DrainSignalWake();
    if (fds[0].revents & (POLLHUP | POLLERR | POLLNVAL)) throw Interrupt{SIGHUP};
    if ((fds[0].revents & POLLIN) && ++idleReads > 1000) throw Interrupt{SIGHUP};
  }
}

}  // namespace kit
