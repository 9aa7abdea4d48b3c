// The turtle-graphics instance, its turtles and the cursor methods graphs call.
#include "zelto_system/test_domains/turtle_graphics.h"

#include "foundation/documents/ov3_node.h"
#include "kovo0/mathutil.h"
#include "kovo0/platform.h"
#include "zelto_system/runtime/argument_frame.h"
#include "zelto_system/runtime/bound_function.h"
#include "zelto_system/runtime/domain_method_target.h"
#include "zelto_system/values/reflected_class.h"
#include "zelto_system/values/value_document.h"
#include "zelto_system/values/variant.h"

namespace
{

// A turtle member of a graph value type: in documents the typed value of that type, to the schema the atomic type
// of its name.
template <typename V> struct ZeltoTurtleValueKind : ZeltoMemberKindBase
{
	// Everything below picks between two cases by kColor, so without this check a third type would
	// silently be handled as a Vector2D.
	static_assert( std::is_same_v<V, Color> || std::is_same_v<V, Vector2D> );
	static constexpr bool kColor = std::is_same_v<V, Color>;

	static CZeltoValueFullType Type() { return CZeltoValueFullType( kColor ? ZVAL_COLOR_RGB : ZVAL_VEC2 ); }
	static SchemaType_t *SchemaType( const CZeltoSchemaFieldTypes &types )
	{
		return types.Atomic( kColor ? "Color" : "Vector2D", int32_t( sizeof( V ) ), int32_t( alignof( V ) ) );
	}
	static void Write( COV3TransferSaveContext &context, const COV3MemberName &name, const V &value )
	{
		// The save function receives only the context, so the newly added member has to be the
		// current node while the value is written.
		OV3WithCurrentNode( context, context.AddMember( name ), [ & ] { ZeltoSaveTypedValueToOV3( Type(), &value, context ); } );
	}
	static void Read( COV3TransferLoadContext &context, const Orvane3 &node, V &value )
	{
		// The cast is there because the node arrives const while the helper is given a mutable
		// pointer. The value is loaded straight into the turtle's member.
		OV3WithCurrentNode( context, const_cast<Orvane3 *>( &node ), [ & ] { ZeltoLoadTypedValueFromOV3( Type(), &value, context ); } );
	}
};

} // namespace

template <> struct ZeltoReflection<CZeltoGraphInstance_TurtleGraphics> : ZeltoSchemaOnlyReflection<CZeltoGraphInstance_TurtleGraphics, CBaseZeltoGraphInstance>
{
};
ZELTO_DEFINE_REFLECTED_SCHEMA_CLASS( CZeltoGraphInstance_TurtleGraphics );

// The service never makes turtles; operation 0 gives the colour and the position their atomic types.
template <> struct ZeltoReflection<CZeltoTurtleGraphicsCursor> : ZeltoDescribedReflection<CZeltoTurtleGraphicsCursor, CZeltoExecCursor>
{
	// This list drives both SaveYieldedCursor and LoadYieldedCursor: a new turtle member has to be
	// added here to survive a save. The colour and position name their own kind, whose Write and
	// Read store typed values; the heading and pen use the default one.
	static constexpr auto Members()
	{
		return std::tuple{ ZELTO_MEMBER_AS( m_Color, ZeltoTurtleValueKind ), ZELTO_MEMBER_AS( m_vPos, ZeltoTurtleValueKind ), ZELTO_MEMBER( m_flHeadingDeg ),
			ZELTO_MEMBER( m_bPenUp ) };
	}
};
ZELTO_DEFINE_REFLECTED_SCHEMA_CLASS( CZeltoTurtleGraphicsCursor );

namespace
{

// Shared by save and load, so both look under the same key.
constexpr COV3MemberName kTurtle = COV3MemberName::FromText( "turtle" );

// The symbol is built on first use and then shared by GetDomainSymbol and IsDomain.
const ZeltoSymbol_t &TurtleGraphicsSymbol()
{
	static const ZeltoSymbol_t s_Symbol( "TurtleGraphics" );
	return s_Symbol;
}

// ---- The cursor methods ----
// Every cursor of a turtle instance is a turtle, but a graph of another domain may call these too: its cursors are
// no turtles, and the call reports its missing target.

template <typename T> const T *Argument0( CZeltoArgumentFrame *pArguments )
{
	// Gives null when there is no frame. The cast is unchecked, so T has to match the type
	// declared in the method's parameter list, such as float for DegreesArgs.
	return pArguments ? static_cast<const T *>( pArguments->GetArgumentValue( 0 ) ) : nullptr;
}

// The five wrappers share one shape: find the turtle, report a missing target if there is none,
// then call the method. The result frame is left alone, in line with the NoParams result lists in
// the table.
int32_t InvokePenUp( CBaseZeltoGraphInstance *, CZeltoExecCursor *pCursor, void *, const ZeltoHostInterfaceSet_t *, CZeltoArgumentFrame *, uint64_t,
	CZeltoArgumentFrame * )
{
	CZeltoTurtleGraphicsCursor *pTurtle = ZeltoDomainCursorOf<CZeltoTurtleGraphicsCursor>( pCursor );
	if ( !pTurtle )
		return ZELTO_INVOKE_TARGET_MISSING;
	pTurtle->PenUp();
	return ZELTO_INVOKE_OK;
}

int32_t InvokePenDown( CBaseZeltoGraphInstance *, CZeltoExecCursor *pCursor, void *, const ZeltoHostInterfaceSet_t *, CZeltoArgumentFrame *, uint64_t,
	CZeltoArgumentFrame * )
{
	CZeltoTurtleGraphicsCursor *pTurtle = ZeltoDomainCursorOf<CZeltoTurtleGraphicsCursor>( pCursor );
	if ( !pTurtle )
		return ZELTO_INVOKE_TARGET_MISSING;
	pTurtle->PenDown();
	return ZELTO_INVOKE_OK;
}

// The turtle is checked before the argument, so a call lacking both reports the missing target.
int32_t InvokeTurn( CBaseZeltoGraphInstance *, CZeltoExecCursor *pCursor, void *, const ZeltoHostInterfaceSet_t *, CZeltoArgumentFrame *pArguments,
	uint64_t, CZeltoArgumentFrame * )
{
	CZeltoTurtleGraphicsCursor *pTurtle = ZeltoDomainCursorOf<CZeltoTurtleGraphicsCursor>( pCursor );
	const float *pflDegrees = Argument0<float>( pArguments );
	if ( !pTurtle )
		return ZELTO_INVOKE_TARGET_MISSING;
	if ( !pflDegrees )
		return ZELTO_INVOKE_ARGUMENT_MISSING;
	pTurtle->Turn( *pflDegrees );
	return ZELTO_INVOKE_OK;
}

// The distance is passed on as given, with no clamping; a negative one reaches Move and goes
// backward.
int32_t InvokeMove( CBaseZeltoGraphInstance *, CZeltoExecCursor *pCursor, void *, const ZeltoHostInterfaceSet_t *, CZeltoArgumentFrame *pArguments,
	uint64_t, CZeltoArgumentFrame * )
{
	CZeltoTurtleGraphicsCursor *pTurtle = ZeltoDomainCursorOf<CZeltoTurtleGraphicsCursor>( pCursor );
	const float *pflDistance = Argument0<float>( pArguments );
	if ( !pTurtle )
		return ZELTO_INVOKE_TARGET_MISSING;
	if ( !pflDistance )
		return ZELTO_INVOKE_ARGUMENT_MISSING;
	pTurtle->Move( *pflDistance );
	return ZELTO_INVOKE_OK;
}

// The argument is read as a whole Color, which pairs with ZVAL_COLOR_RGB in ColorArgs.
int32_t InvokeSetColor( CBaseZeltoGraphInstance *, CZeltoExecCursor *pCursor, void *, const ZeltoHostInterfaceSet_t *, CZeltoArgumentFrame *pArguments,
	uint64_t, CZeltoArgumentFrame * )
{
	CZeltoTurtleGraphicsCursor *pTurtle = ZeltoDomainCursorOf<CZeltoTurtleGraphicsCursor>( pCursor );
	const Color *pColor = Argument0<Color>( pArguments );
	if ( !pTurtle )
		return ZELTO_INVOKE_TARGET_MISSING;
	if ( !pColor )
		return ZELTO_INVOKE_ARGUMENT_MISSING;
	pTurtle->SetColor( *pColor );
	return ZELTO_INVOKE_OK;
}

// The array is static because the returned list is used after this function has ended. Its float
// type is what InvokeTurn reads.
ZeltoBindingParamList_t DegreesArgs()
{
	static const ZeltoBindingParam_t s_Params[] = { { OV3_MEMBER_NAME( "flDegrees" ), CZeltoValueFullType( ZVAL_FLOAT ), CZeltoVariant(), 0, nullptr,
		&ZeltoBindingParamMetadata_None } };
	return ZeltoMakeBindingParamList( s_Params );
}
// The float type here is what InvokeMove reads through Argument0, so the two must change together.
ZeltoBindingParamList_t DistanceArgs()
{
	static const ZeltoBindingParam_t s_Params[] = { { OV3_MEMBER_NAME( "flDistance" ), CZeltoValueFullType( ZVAL_FLOAT ), CZeltoVariant(), 0, nullptr,
		&ZeltoBindingParamMetadata_None } };
	return ZeltoMakeBindingParamList( s_Params );
}
ZeltoBindingParamList_t ColorArgs()
{
	static const ZeltoBindingParam_t s_Params[] = { { OV3_MEMBER_NAME( "color" ), CZeltoValueFullType( ZVAL_COLOR_RGB ), CZeltoVariant(), 0, nullptr,
		&ZeltoBindingParamMetadata_None } };
	return ZeltoMakeBindingParamList( s_Params );
}
// An empty list is a zero count with a null pointer; it serves for parameters and results alike.
ZeltoBindingParamList_t NoParams() { return ZeltoBindingParamList_t{ 0, nullptr }; }

// A named variable rather than a bare literal, because the metadata stores the address of this
// pointer.
const char *const kGoDescription = "Called to invoke the graph";
const ZeltoBindingMetadata_t kGoMetadata[] = { { ZELTO_META_PROPERTY_DESCRIPTION, &kGoDescription } };

constexpr uint64_t kFlow = ZELTO_BINDING_FLAG_FLOW;

} // namespace

// The entries carry the flow flag alone and, unlike the cells' bindings, demand no cursor, so each
// wrapper checks for its turtle itself.
const ZeltoFunctionBinding_t g_ZeltoTurtleGraphicsCursorBindings[ 5 ] = {
	{ "CZeltoTurtleGraphicsCursor::PenUp", "Pen Up", "Raise pen.", &NoParams, &NoParams, 0, nullptr, kFlow, 0, &InvokePenUp },
	{ "CZeltoTurtleGraphicsCursor::PenDown", "Pen Down", "Lower pen.", &NoParams, &NoParams, 0, nullptr, kFlow, 0, &InvokePenDown },
	{ "CZeltoTurtleGraphicsCursor::Turn", "Turn", "Adjust heading (positive = right, negative = left)", &DegreesArgs, &NoParams, 0, nullptr, kFlow, 0,
		&InvokeTurn },
	{ "CZeltoTurtleGraphicsCursor::Move", "Move", "Move forward in the facing direction", &DistanceArgs, &NoParams, 0, nullptr, kFlow, 0, &InvokeMove },
	{ "CZeltoTurtleGraphicsCursor::SetColor", "Set Color", "Set the current color", &ColorArgs, &NoParams, 0, nullptr, kFlow, 0, &InvokeSetColor },
};

// Uses the same hook macro as CZeltoGraphInstance_TurtleGraphics::Go, so the declared event and
// the fired one cannot drift apart.
const ZeltoFunctionBindingSignature_t g_ZeltoTurtleGraphicsGoSignature = { ZELTO_TURTLE_GRAPHICS_GO_HOOK, "Go", kGoDescription, &NoParams, &NoParams, 1,
	kGoMetadata, 0 };

// ---- The turtle ----

const SchemaClassInfo_t *CZeltoTurtleGraphicsCursor::GetSchemaClassBinding() const { return g_SchemaClass_CZeltoTurtleGraphicsCursor.m_pBinding; }

// The base cursor is written first, and if that fails no "turtle" member is added.
bool CZeltoTurtleGraphicsCursor::SaveYieldedCursor( COV3TransferSaveContext &context ) const
{
	if ( !CZeltoExecCursor::SaveYieldedCursor( context ) )
		return false;
	Orvane3 *pTurtle = context.AddMember( kTurtle );
	// Made a table before the members are written, since each Write adds its value as a named
	// member of the current node.
	pTurtle->MakeEmptyTable();
	OV3WithCurrentNode( context, pTurtle, [ & ] {
		// The fold over the comma operator writes the members one after another in the order of
		// Members().
		std::apply( [ & ]( const auto &...member ) { ( std::decay_t<decltype( member )>::Kind_t::Write( context, member.m_Name, member.Of( *this ) ), ... ); },
			g_ZeltoReflectedMembers<CZeltoTurtleGraphicsCursor> );
	} );
	return true;
}

bool CZeltoTurtleGraphicsCursor::LoadYieldedCursor( COV3TransferLoadContext &context )
{
	// The base cursor has to load before the turtle's members are touched; its failure fails the
	// whole load.
	if ( !CZeltoExecCursor::LoadYieldedCursor( context ) )
		return false;
	uint32_t nHint = 0;
	Orvane3 *pTurtle = context.FindMember( kTurtle, nHint );
	// A document without "turtle" still loads, leaving the pen, position and heading as the
	// constructor set them.
	if ( !pTurtle )
		return true;
	// The pushed name keeps the context's path in step with the node being read; each push needs
	// its PopPath, including the one per member below.
	context.PushMemberName( kTurtle );
	OV3WithCurrentNode( context, pTurtle, [ & ] {
		const auto read = [ & ]( const auto &member ) {
			uint32_t nMemberHint = 0;
			// Only members that are found are read. With just the heading present, for instance,
			// the colour, position and pen keep their values.
			if ( Orvane3 *pNode = context.FindMember( member.m_Name, nMemberHint ) )
			{
				context.PushMemberName( member.m_Name );
				std::decay_t<decltype( member )>::Kind_t::Read( context, *pNode, member.Of( *this ) );
				context.PopPath();
			}
		};
		std::apply( [ & ]( const auto &...member ) { ( read( member ), ... ); }, g_ZeltoReflectedMembers<CZeltoTurtleGraphicsCursor> );
	} );
	context.PopPath();
	return true;
}

// With heading 90 and distance 10 from (0, 0), the sine is 1 and the cosine about 0, so the turtle
// ends at about (0, 10), further down the screen. With heading 0 and distance -10 it ends at (-10,
// 0).
void CZeltoTurtleGraphicsCursor::Move( float flDistance )
{
	// Degrees to radians: 180 times the factor is about 3.14159.
	const float flRadians = m_flHeadingDeg * 0.017453292f;
	float flSin = 0.0f, flCos = 0.0f;
	V_sincosf( flRadians, &flSin, &flCos );
	const Vector2D to = { m_vPos.x + flDistance * flCos, m_vPos.y + flDistance * flSin };
	// The cast holds because the constructor accepts only a turtle-graphics instance. The segment
	// copies the old position as its start, so it must be built before m_vPos is overwritten; with
	// the pen up only the position changes.
	if ( !m_bPenUp )
		static_cast<CZeltoGraphInstance_TurtleGraphics *>( GetGraphInstance() )->AddLine( ZeltoTurtleGraphicsLine_t{ m_vPos, to, m_Color } );
	m_vPos = to;
}

// ---- The instance ----

const SchemaClassInfo_t *CZeltoGraphInstance_TurtleGraphics::GetSchemaClassBinding() const
{
	return g_SchemaClass_CZeltoGraphInstance_TurtleGraphics.m_pBinding;
}

ZeltoSymbol_t CZeltoGraphInstance_TurtleGraphics::GetDomainSymbol() const { return TurtleGraphicsSymbol(); }

// An empty symbol never matches by name here and is left to the base class to judge, as is each
// other domain.
bool CZeltoGraphInstance_TurtleGraphics::IsDomain( const ZeltoSymbol_t &domain, bool bForInit ) const
{
	return ( !domain.IsEmpty() && domain.m_Symbol == TurtleGraphicsSymbol().m_Symbol ) || CBaseZeltoGraphInstance::IsDomain( domain, bForInit );
}

// The parent is handed to the base cursor only; the turtle's own values come from its member
// initializers.
CZeltoExecCursor *CZeltoGraphInstance_TurtleGraphics::CreateCursor( CZeltoExecCursor *pParent ) { return new CZeltoTurtleGraphicsCursor( this, pParent ); }

void CZeltoGraphInstance_TurtleGraphics::GetTime( float &flTime, ZeltoSymbol_t &clockScope ) const
{
	static const ZeltoSymbol_t s_AutoRun( "TestClock_AutoRun" );
	flTime = float( Plat_FloatTime() );
	clockScope = s_AutoRun;
}

// The hook takes no parameters, so the frame is empty, and whatever result the graph gives is
// dropped.
void CZeltoGraphInstance_TurtleGraphics::Go()
{
	static const ZeltoSymbol_t s_Go( ZELTO_TURTLE_GRAPHICS_GO_HOOK );
	CZeltoArgumentFrame arguments;
	CZeltoVariant result;
	FireGraphHook( s_Go, &arguments, &result );
}

void CZeltoGraphInstance_TurtleGraphics::AddLine( const ZeltoTurtleGraphicsLine_t &line )
{
	// Appending may move the vector's storage, so a pointer to an element must not be kept across
	// this call. It comes before the notification so that the listener finds the new segment at
	// the tail.
	m_Lines.AddToTail( line );
	if ( m_pLineListener )
		m_pLineListener->OnLineAdded();
}
