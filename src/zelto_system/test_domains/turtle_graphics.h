// The turtle-graphics domain "TurtleGraphics": every cursor is a turtle with a pen colour, a position, a heading
// and a pen; moving with the pen down draws a segment into the instance's list and tells the host's listener.
//
// Rules to keep:
//  - the plane is y-down (screen coordinates): heading 0 faces +x and positive turns go from +x towards +y, which
//    on screen is a right turn; nothing flips y;
//  - every cursor, a child launched from an outflow too, starts as a fresh turtle: nothing is inherited;
//  - the cursor methods act on turtles only: binding names resolve in every domain, so a cursor of another domain's
//    instance may call them, and gets the missing-target report;
//  - segments are only appended, in drawing order; the listener is told after the segment is in the list and before
//    the turtle's position changes;
//  - a turtle waiting in a saved instance keeps its pen, position and heading: its cursor document carries them in
//    "turtle", so the restored drawing goes on where it stood (the segments already drawn were the host's to read).
#pragma once

#include <cstdint>

#include "zelto_system/bindings/function_binding.h"
#include "zelto_system/runtime/exec_cursor.h"
#include "zelto_system/runtime/graph_instance.h"
#include "zelto_system/test_domains/turtle_graphics_interface.h"

// The graph hook that Go fires.
#define ZELTO_TURTLE_GRAPHICS_GO_HOOK "CZeltoGraphInstance_TurtleGraphics::Go"

class CZeltoGraphInstance_TurtleGraphics final : public CBaseZeltoGraphInstance, public IZeltoGraphInstance_TurtleGraphics
{
public:
	CZeltoGraphInstance_TurtleGraphics() = default;
	// The segments go with the instance; the listener stays the host's.
	~CZeltoGraphInstance_TurtleGraphics() override = default;

	// ---- CBaseZeltoGraphInstance ----
	const SchemaClassInfo_t *GetSchemaClassBinding() const override;
	const char *GetDomainName() const override { return "TurtleGraphics"; }
	ZeltoSymbol_t GetDomainSymbol() const override;
	// "TurtleGraphics" or "BaseDomain", in any letter case.
	bool IsDomain( const ZeltoSymbol_t &domain, bool bForInit ) const override;
	CZeltoExecCursor *CreateCursor( CZeltoExecCursor *pParent ) override;
	// The platform time in the clock scope "TestClock_AutoRun".
	void GetTime( float &flTime, ZeltoSymbol_t &clockScope ) const override;
	int32_t GetScopeIndex() const override { return 0; }

	// ---- IZeltoGraphInstance_TurtleGraphics ----
	CBaseZeltoGraphInstance *GetGraphInstance() override { return this; }
	const CUtlVector<ZeltoTurtleGraphicsLine_t> *GetLines() override { return &m_Lines; }
	void Go() override;
	void SetLineListener( IZeltoTurtleGraphicsLineListener *pListener ) override { m_pLineListener = pListener; }

	// A segment drawn by one of the instance's turtles: appended, then the listener is told.
	void AddLine( const ZeltoTurtleGraphicsLine_t &line );

private:
	CUtlVector<ZeltoTurtleGraphicsLine_t> m_Lines;
	IZeltoTurtleGraphicsLineListener *m_pLineListener = nullptr;
};

class CZeltoTurtleGraphicsCursor final : public CZeltoExecCursor
{
public:
	// Made only by CZeltoGraphInstance_TurtleGraphics::CreateCursor.
	CZeltoTurtleGraphicsCursor( CZeltoGraphInstance_TurtleGraphics *pInstance, CZeltoExecCursor *pParent ) : CZeltoExecCursor( pInstance, pParent ) {}

	const SchemaClassInfo_t *GetSchemaClassBinding() const override;
	// The base cursor document, then the turtle's members in "turtle".
	bool SaveYieldedCursor( COV3TransferSaveContext &context ) const override;
	// The base cursor, then the turtle's members from "turtle" (a member it lacks keeps the fresh turtle's value).
	bool LoadYieldedCursor( COV3TransferLoadContext &context ) override;

	void PenUp() { m_bPenUp = true; }
	void PenDown() { m_bPenUp = false; }
	// Adds to the heading, unwrapped: 400 degrees stays 400 and draws like 40.
	void Turn( float flDegrees ) { m_flHeadingDeg += flDegrees; }
	// Forward along the heading (backward for a negative distance); draws with the pen down, a zero distance too.
	void Move( float flDistance );
	void SetColor( const Color &color ) { m_Color = color; }

	Color m_Color{ 255, 255, 255, 255 };
	Vector2D m_vPos{ 0.0f, 0.0f };
	float m_flHeadingDeg = 0.0f; // 0 faces +x; positive turns towards +y
	bool m_bPenUp = false;
};

// The instance class, on the instance base, describes no fields; the cursor class, on the cursor base, its four
// members m_Color, m_vPos, m_flHeadingDeg and m_bPenUp.
ZELTO_DECLARE_SCHEMA_CLASS( CZeltoGraphInstance_TurtleGraphics );
ZELTO_DECLARE_SCHEMA_CLASS( CZeltoTurtleGraphicsCursor );

// The five cursor methods graphs call ("CZeltoTurtleGraphicsCursor::PenUp", PenDown, Turn, Move, SetColor).
extern const ZeltoFunctionBinding_t g_ZeltoTurtleGraphicsCursorBindings[ 5 ];
// The Go hook's event record.
extern const ZeltoFunctionBindingSignature_t g_ZeltoTurtleGraphicsGoSignature;
