// CZeltoCell_Value_Gradient: maps a position, normally from 0 to 1, to a colour through a gradient drawn in the
// editor: colour stops blended linearly between neighbours and held beyond the first and the last.
//
// Rules to keep:
//  - after a load every stop lies in [0, 1] and the stops are in ascending order (equal positions in no particular
//    order), so an evaluation can search them;
//  - the gradient is fixed once loaded: evaluations only read it.
#pragma once

#include <cstdint>

#include "foundation/utlleanvector.h"
#include "kovo0/dbg.h"
#include "zelto_system/bindings/function_binding.h"
#include "zelto_system/graphdef/cell_base.h"

class COV3TransferLoadContext;
class COV3TransferSaveContext;
class Orvane3;

class CColorGradient
{
public:
	// The schema knows the type by name only.
	static constexpr const char *kSchemaAtomicName = "CColorGradient";

	struct Stop_t
	{
		float m_flPosition = 0.0f;
		Color m_Color = Color( 255, 255, 255, 255 );
	};
	static_assert( sizeof( Stop_t ) == 8 );

	// Opaque white without stops; else the colour at t, each channel (alpha too) blended and truncated.
	Color Evaluate( float t ) const;

	// Writes "m_Stops" into the current table: each stop's "m_flPosition" and its "m_Color" as three channels (four
	// when it is not opaque). Reads it from the current node (absent: no stops), then clamps the positions into
	// [0, 1] and sorts the stops.
	void SaveToOV3( COV3TransferSaveContext &context ) const;
	void LoadFromOV3( COV3TransferLoadContext &context );

	// The stop reader: one stop per element of the array node (or none for the null node); "m_flPosition" as a
	// float (0 when absent), "m_Color" as four integers or three (alpha 255), each keeping its low 8 bits; any other
	// colour, an absent one included, is opaque black.
	static void LoadStopsFromOV3( COV3TransferLoadContext &context, Orvane3 *pArray, CUtlLeanVector<Stop_t> &stops );

	CUtlLeanVector<Stop_t> m_Stops;
};

class CZeltoCell_Value_Gradient : public CZeltoCell_BaseValue
{
public:
	ZELTO_CELL_CLASS_GLUE_DECLS();

	Color Evaluate( float t ) const { return m_Gradient.Evaluate( t ); }

	CColorGradient m_Gradient;
};

ZELTO_DECLARE_SCHEMA_CLASS( CZeltoCell_Value_Gradient );

// "Eval".
extern const ZeltoFunctionBinding_t g_CZeltoCell_Value_Gradient_Bindings[ 1 ];

// Links the gradient cell's class node and binding node, and publishes ZeltoCursorCancelPriority_t to the type
// services (once per module).
void ZeltoGradientCell_Register();
