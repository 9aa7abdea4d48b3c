// An inflow's arguments by position, as the type the inflow declares: a value of that type is read as it is, a
// value of another type (the arguments of a function with a dynamic signature keep the types of their registers) is
// converted, and an argument the call does not give reads the default.
#pragma once

#include <cstdint>

class CZeltoArgumentFrame;

bool ZeltoBoolArgument( const CZeltoArgumentFrame *pArguments, int32_t i, bool bDefault );
float ZeltoFloatArgument( const CZeltoArgumentFrame *pArguments, int32_t i, float flDefault );
