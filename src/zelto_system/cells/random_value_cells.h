// The random value cells: each evaluation draws a new integer or float between the two bounds it is given, from the
// core library's shared random stream.
//
// Rules to keep:
//  - the bounds reach the core library unchanged and in their order (it owns what reversed bounds give);
//  - nothing is remembered between draws.
#pragma once

#include "zelto_system/bindings/function_binding.h"
#include "zelto_system/graphdef/cell_base.h"

class CZeltoCell_Value_RandomInt : public CZeltoCell_BaseValue
{
public:
	ZELTO_CELL_CLASS_GLUE_DECLS();
	// A draw from nMin to nMax inclusive.
	int32_t Draw( int32_t nMin, int32_t nMax ) const;
};

class CZeltoCell_Value_RandomFloat : public CZeltoCell_BaseValue
{
public:
	ZELTO_CELL_CLASS_GLUE_DECLS();
	float Draw( float flMin, float flMax ) const;
};

ZELTO_DECLARE_SCHEMA_CLASS( CZeltoCell_Value_RandomInt );
ZELTO_DECLARE_SCHEMA_CLASS( CZeltoCell_Value_RandomFloat );

// The one inflow of each, "Eval", for the standard cells' registration.
extern const ZeltoFunctionBinding_t g_CZeltoCell_Value_RandomInt_Bindings[ 1 ];
extern const ZeltoFunctionBinding_t g_CZeltoCell_Value_RandomFloat_Bindings[ 1 ];
