// True aliases: two export names of one function. On its own so that a
// file whose one function stands behind names with differing prototypes
// can use it without seeing those prototypes.
#pragma once

// Defines `name` as a second symbol of the exported function `target`.
#define KAVREL_EXPORT_ALIAS(target) __attribute__((alias(#target)))
