// A new pseudo-terminal of 25 rows by 80 columns for a child to take as
// its terminal.
#pragma once

#include <fcntl.h>
#include <sys/ioctl.h>

#include <cstdlib>
#include <string>

namespace testsupport {

// The master end; `slave` gets the name of the end the child opens.
inline int OpenPtyMaster(std::string& slave) {
  const int master = posix_openpt(O_RDWR | O_NOCTTY);
  grantpt(master);
  unlockpt(master);
  const winsize size{25, 80, 0, 0};
  ioctl(master, TIOCSWINSZ, &size);
  slave = ptsname(master);
  return master;
}

}  // namespace testsupport
