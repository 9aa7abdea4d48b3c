// Included by the generated lexer after the runtime's headers: the names its lexical errors carry in messages.
#pragma once

#include <antlr3exception.h>

#undef ANTLR3_MISMATCHED_SET_NAME
#define ANTLR3_MISMATCHED_SET_NAME "Mismatched set"
#undef ANTLR3_EARLY_EXIT_NAME
#define ANTLR3_EARLY_EXIT_NAME "Early exit"
