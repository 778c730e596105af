// The name under which one user's running copy listens for second launches.
#pragma once

#include <QString>

namespace zun_app {

// "Zun-instance-" and the lower-case hexadecimal form of the UTF-8 bytes of
// the user name: $USERNAME when set, else $USER when set, else "default". A
// variable set to an empty value counts as set.
QString single_instance_name();

}  // namespace zun_app
