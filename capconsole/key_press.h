// The console's closing "press any key": one key, unbuffered and without
// echo, awaited only when standard input is a terminal (a script or a pipe
// never has to supply one).
#pragma once

namespace kavrel::capconsole {

void await_key_press();

}  // namespace kavrel::capconsole
