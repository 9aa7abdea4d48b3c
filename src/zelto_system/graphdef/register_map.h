// ZeltoRegisterMap_t: which register each named value of a call, invoke, entry point or outflow comes from or goes
// to. CZelto_OutflowConnection: where one outflow of a cell leads (a chunk and an instruction) with the register
// map that receives the values the outflow carries.
//
// Rules to keep:
//  - each of a map's three tables is a free-standing node the map owns: null, or a table keyed by value name (names
//    compare by StringToken_t, so case does not matter) whose values are register numbers, as numbers or decimal
//    texts; the movable set only counts by its member names;
//  - a connection whose m_nDestChunk or m_nInstruction is negative leads nowhere: resuming at it moves no register
//    file and writes no value;
//  - nothing here checks chunks, instructions or registers against a definition; the users of a map or connection do.
#pragma once

#include <cstdint>

#include "foundation/documents/ov3_node.h"
#include "zelto_system/graphdef/graphdef_types.h"
#include "zelto_system/values/reflected_member_kinds.h"
#include "zelto_system/values/schema_glue.h"
#include "zelto_system/values/zelto_symbol.h"

class CBufferString;

struct ZeltoRegisterMap_t
{
	ZeltoRegisterMap_t();
	~ZeltoRegisterMap_t();
	// A moved-from map holds three null tables.
	ZeltoRegisterMap_t( ZeltoRegisterMap_t &&other ) noexcept;
	ZeltoRegisterMap_t &operator=( ZeltoRegisterMap_t &&other ) noexcept;
	// Copies are deep.
	ZeltoRegisterMap_t( const ZeltoRegisterMap_t &other );
	ZeltoRegisterMap_t &operator=( const ZeltoRegisterMap_t &other );

	bool IsEmpty() const { return m_Inparams.IsNull() && m_InparamsWhichCanBeMoved.IsNull() && m_Outparams.IsNull(); }

	// Writes "m_Inparams", "m_InparamsWhichCanBeMoved" (only when the set is not null) and "m_Outparams" into the
	// current table, each a deep copy (null included). Asks no save filter. Reads the three tables from the current
	// node: each becomes a deep copy of its member, or null when the node lacks it (there are no class defaults:
	// whatever the map held before is replaced).
	ZELTO_RECORD_GLUE_DECLS();

	// Appends the map's one-line text, as the definition dump and the entry cells' descriptions show it:
	// " in { R1->a, R2*MOVE=>b } out { c->R3 }", " in {} out {}" for an empty map. Members are listed in table order,
	// registers read as integers (numbers or decimal texts); a null table, or one that is not a table, lists nothing.
	static void AppendDescription( CBufferString &text, const ZeltoRegisterMap_t &map );

	Orvane3 m_Inparams;                // input name -> the register that supplies it
	Orvane3 m_InparamsWhichCanBeMoved; // the inputs whose register may be moved rather than copied
	Orvane3 m_Outparams;               // output name -> the register that receives it
};

static_assert( sizeof( ZeltoRegisterMap_t ) == 48 );

struct CZelto_OutflowConnection
{
	CZelto_OutflowConnection() = default;
	CZelto_OutflowConnection( const CZelto_OutflowConnection & ) = default;
	CZelto_OutflowConnection &operator=( const CZelto_OutflowConnection & ) = default;
	CZelto_OutflowConnection( CZelto_OutflowConnection && ) noexcept = default;
	CZelto_OutflowConnection &operator=( CZelto_OutflowConnection && ) noexcept = default;

	// True when taking the outflow continues somewhere.
	bool LeadsSomewhere() const { return m_nDestChunk >= 0 && m_nInstruction >= 0; }

	// Writes "m_SourceOutflowName", "m_nDestChunk", "m_nInstruction", then "m_OutflowRegisterMap" unless both its
	// input and output tables are null. Asks no save filter. Reads the connection from the current node; absent
	// members are read from the null node (there are no class defaults), so a connection whose document lacks its
	// chunk or instruction leads nowhere (-1).
	ZELTO_RECORD_GLUE_DECLS();

	ZeltoSymbol_t m_SourceOutflowName;        // the cell's outflow this connection belongs to
	ZeltoRuntimeChunkIndex_t m_nDestChunk;    // where execution continues, -1: nowhere
	int32_t m_nInstruction = -1;              // instruction of that chunk, -1: nowhere
	ZeltoRegisterMap_t m_OutflowRegisterMap; // its m_Outparams: the destination registers of the outflow's values
};

static_assert( sizeof( CZelto_OutflowConnection ) == 72 );

// Where a cursor that waited at a yielding cell goes on: an outflow connection by another name, with exactly its
// fields. One that leads nowhere makes the resumed cursor leave its active frame.
struct CZelto_ResumePoint : CZelto_OutflowConnection
{
	CZelto_ResumePoint() = default;
	explicit CZelto_ResumePoint( const CZelto_OutflowConnection &connection ) : CZelto_OutflowConnection( connection ) {}
};

// The resume outflow of a cell whose outflow has a signature: a resume point by another schema class.
struct SignatureOutflow_Resume : CZelto_ResumePoint
{
};

// An outflow whose children receive the values of a signature record (a new cursor starts there; the cell's own
// cursor does not move): an outflow connection by another schema class.
struct SignatureOutflow_Continue : CZelto_OutflowConnection
{
};

static_assert( sizeof( CZelto_ResumePoint ) == sizeof( CZelto_OutflowConnection ) && sizeof( SignatureOutflow_Resume ) == sizeof( CZelto_ResumePoint ) );
static_assert( sizeof( SignatureOutflow_Continue ) == sizeof( CZelto_OutflowConnection ) );

// The connection that leads nowhere (null name, -1, -1, three null tables): what cells resume at when a cursor
// gets a result and no target. Exists for the module's life.
const CZelto_OutflowConnection &ZeltoGetEmptyOutflowConnection();

ZELTO_DECLARE_SCHEMA_CLASS( ZeltoRegisterMap_t );
ZELTO_DECLARE_SCHEMA_CLASS( CZelto_OutflowConnection );
ZELTO_DECLARE_SCHEMA_CLASS( CZelto_ResumePoint );
ZELTO_DECLARE_SCHEMA_CLASS( SignatureOutflow_Resume );
ZELTO_DECLARE_SCHEMA_CLASS( SignatureOutflow_Continue );

// A member holding a resume point: the nested table of the connection it is, described as its own class.
template <typename V> struct ZeltoResumePointKind : ZeltoRecordKind<CZelto_OutflowConnection>
{
	static SchemaType_t *SchemaType( const CZeltoSchemaFieldTypes &types ) { return ZeltoSchemaClassType<V>( types ); }
};
template <> struct ZeltoDefaultKind<CZelto_ResumePoint> { typedef ZeltoResumePointKind<CZelto_ResumePoint> type; };
template <> struct ZeltoDefaultKind<SignatureOutflow_Resume> { typedef ZeltoResumePointKind<SignatureOutflow_Resume> type; };
template <> struct ZeltoDefaultKind<SignatureOutflow_Continue> { typedef ZeltoResumePointKind<SignatureOutflow_Continue> type; };
