/*
 * Ends a partly written screen line before printing an error's text, which gets no line end
 * itself.
 */
#include "run/uncaught_error.h"

#include "platform/error.h"

namespace ombrelix::run {

void show_uncaught_error(platform::Services& services, int number) {
  if (services.screen().cursor_column() != 1)
    services.print("", true);
  services.print(platform::error_text(number), false);
}

}  // namespace ombrelix::run
