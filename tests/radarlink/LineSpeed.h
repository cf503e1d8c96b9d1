#pragma once
// The speed a terminal is set to, in bit/s, also when it is not one of the
// classic B-constants (0 when it cannot be read).
unsigned lineSpeed(int fd);
