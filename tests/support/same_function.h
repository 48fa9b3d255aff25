// Whether two export names are one function. Read through volatile, so that
// the compiler cannot fold the comparison on the assumption that two
// declarations are two functions.
#pragma once

namespace kavrel::test {

template <class F>
bool same_function(F* a, F* b) {
    F* volatile first = a;
    F* volatile second = b;
    return first == second;
}

}  // namespace kavrel::test
