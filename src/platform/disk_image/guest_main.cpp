// ombrelix-guest: the init program of the user-mode kernel that the monitor boots to run on
// a disk image. Started by the kernel as process 1; refuses to run as anything else.
#include <unistd.h>

#include <iostream>

#include "platform/disk_image/guest_init.h"

int main() {
  if (::getpid() != 1) {
    std::cerr << "ombrelix-guest: the init program of the monitor's virtual machine; "
                 "ombrelix starts it itself\n";
    return 2;
  }
  ombrelix::platform::disk_image::run_guest_init();
}
