// CZeltoCell_Value_Curve: maps a number to a number through a curve drawn in the editor, a piecewise cubic through
// knots with a slope on each side of every knot, clamped to the vertical range of the curve's domain.
//
// Rules to keep:
//  - the slopes are not taken as authored: loading recomputes every knot's slopes from its tangent modes (free modes
//    and unknown values keep the loaded ones), so the modes decide the shape;
//  - after a load there is one tangent pair per knot and every knot lies at least 0.0001 right of the one before;
//  - the curve is fixed once loaded: evaluations only read it.
#pragma once

#include <cstdint>

#include "foundation/utlleanvector.h"
#include "kovo0/vector_types.h"
#include "zelto_system/bindings/function_binding.h"
#include "zelto_system/graphdef/cell_base.h"

class COV3TransferLoadContext;
class COV3TransferSaveContext;
class Orvane3;

// The tangent modes of a knot side.
enum CurveTangent_t : int32_t
{
	CURVE_TANGENT_LINEAR = 0, // towards the neighbouring knot
	CURVE_TANGENT_SPLINE = 1, // parallel to the line through both neighbours
	CURVE_TANGENT_FREE = 2,   // as authored
	CURVE_TANGENT_MIRROR = 3, // the other side's slope
	CURVE_TANGENT_SINE = 4,   // an ease: steep at one end, flat at the other
};

class CPiecewiseCurve
{
public:
	// The schema knows the type by name only.
	static constexpr const char *kSchemaAtomicName = "CPiecewiseCurve";

	struct Knot_t
	{
		float x = 0.0f;
		float y = 0.0f;
		float m_flSlopeIncoming = 0.0f; // dy/dx of the curve arriving at the knot
		float m_flSlopeOutgoing = 0.0f; // leaving it
	};
	static_assert( sizeof( Knot_t ) == 16 );

	struct TangentPair_t
	{
		int32_t m_nIncomingTangent = CURVE_TANGENT_LINEAR; // a CurveTangent_t, or any number a document held
		int32_t m_nOutgoingTangent = CURVE_TANGENT_LINEAR;
	};
	static_assert( sizeof( TangentPair_t ) == 8 );

	// The value at t: the input itself with fewer than two knots, else the cubic of its segment (the end knots' y
	// outside them); then raised to the domain's lower y and lowered to its upper y, in that order.
	float Evaluate( float t ) const;

	// Writes "m_spline", "m_tangents", "m_vDomainMins", "m_vDomainMaxs" into the current table. Reads them from the
	// current node (absent: no knots, no pairs, a zero corner), then cuts both vectors to the shorter one, spreads
	// the knots apart and recomputes the slopes.
	void SaveToOV3( COV3TransferSaveContext &context ) const;
	void LoadFromOV3( COV3TransferLoadContext &context );

	// The key readers: each fills the vector from an array node (or the null node): one element per array element,
	// each a table whose absent members read as the null node.
	// Knots: "x", "y", "m_flSlopeIncoming", "m_flSlopeOutgoing" as floats (0 when absent).
	static void LoadKeysFromOV3( COV3TransferLoadContext &context, Orvane3 *pArray, CUtlLeanVector<Knot_t> &knots );
	// Pairs: a mode named in any letter case (an unknown name: CURVE_TANGENT_SPLINE), else an unsigned number
	// (absent: CURVE_TANGENT_LINEAR).
	static void LoadTangentsFromOV3( COV3TransferLoadContext &context, Orvane3 *pArray, CUtlLeanVector<TangentPair_t> &tangents );

	// The slopes of every knot from its tangent modes (and the x spreading before them).
	void Normalize();

	CUtlLeanVector<Knot_t> m_spline;          // in increasing x
	CUtlLeanVector<TangentPair_t> m_tangents; // one per knot
	Vector2D m_vDomainMins = { 0.0f, 0.0f };  // only y is used: the lowest output
	Vector2D m_vDomainMaxs = { 0.0f, 0.0f };  // only y is used: the highest output
};

// The enumerator names of the tangent modes ("CURVE_TANGENT_SPLINE"), null for a value without one.
const char *ZeltoCurveTangentName( int32_t nMode );

class CZeltoCell_Value_Curve : public CZeltoCell_BaseValue
{
public:
	ZELTO_CELL_CLASS_GLUE_DECLS();

	float Evaluate( float t ) const { return m_Curve.Evaluate( t ); }

	CPiecewiseCurve m_Curve;
};

ZELTO_DECLARE_SCHEMA_CLASS( CZeltoCell_Value_Curve );

// "Eval".
extern const ZeltoFunctionBinding_t g_CZeltoCell_Value_Curve_Bindings[ 1 ];

// Links the curve cell's class node and binding node, and publishes ZeltoCursorCancelPriority_t to the type
// services (once per module, shared with every unit that does so).
void ZeltoCurveCell_Register();
