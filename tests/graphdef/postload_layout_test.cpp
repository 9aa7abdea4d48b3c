// The layouts of the post-load pass: instance storage (variables, cells with state, domain values), the constant
// storage with the constants' values, register frames, and the 16-bit limit every layout must keep.
#include <cstring>

#include "postload_testing.h"
#include "testkit.h"
#include "zelto_system/graphdef/cell_base.h"
#include "zelto_system/values/typed_value.h"

using namespace postload_testing;

namespace
{

// A cell whose instance state has the layout it is given. The tests own these cells: they take them out of the
// definition before it is destroyed.
class CStateCell : public CZeltoCell_Base
{
public:
	// The node id matters as much as the layout, because the pass names a cell's state member
	// after it: id 7 is expected to give the name "7".
	CStateCell( int32_t nNodeID, uint64_t nSize, uint64_t nAlignment ) : m_Layout{ nSize, nAlignment } { m_nEditorNodeID = nNodeID; }
	ZeltoCellStateLayout_t GetInstanceStateLayout() const override { return m_Layout; }

	ZeltoCellStateLayout_t m_Layout;
};

// Clears the definition's cell entries on scope exit, so that the definition is destroyed without
// a pointer to a cell on the test's stack. Locals are destroyed in reverse order, so this object
// must be declared after both the definition and the cells; declared before the definition, it
// would write into a list that is already gone.
struct CellsOwnedByTheTest
{
	CZeltoGraphDef &m_Def;
	~CellsOwnedByTheTest()
	{
		// The loop variable is a reference to the pointer, so the assignment changes the list
		// entry and not a copy of it.
		for ( CZeltoCell_Base *&pCell : m_Def.m_Cells )
			pCell = nullptr;
	}
};

// Traces one storage from end to end. The int takes bytes 0 to 3, the vec3 4 to 15 and the bool
// 16. The 12-byte state needs alignment 4, so 17 rounds up to 20; it ends at 32, which already
// suits the 8-byte state. The entity name follows at 40 and the last bool at 48.
TEST( PostLoadLayout, InstanceStoragePlacesVariablesThenCellStatesThenDomainValues )
{
	CDefinition d;
	d.AddVar( Type( ZVAL_INT ) );
	d.AddVar( Type( ZVAL_VEC3 ) );
	d.AddVar( Type( ZVAL_BOOL ) );
	// A state is placed only when its size and its alignment are both nonzero: withoutState fails
	// on the size, sizeOnly on the alignment.
	CStateCell withState( 7, 12, 4 ), withoutState( 8, 0, 1 ), wideState( 42, 8, 8 ), sizeOnly( 9, 4, 0 );
	CellsOwnedByTheTest owned{ d.m_Def };
	d.m_Def.m_Cells.AddToTail( &withState );
	// An empty cell entry must be stepped over without ending the pass over the cells behind it.
	d.m_Def.m_Cells.AddToTail( nullptr );
	d.m_Def.m_Cells.AddToTail( &withoutState );
	d.m_Def.m_Cells.AddToTail( &wideState );
	d.m_Def.m_Cells.AddToTail( &sizeOnly );
	d.AddDomainValue( Type( ZVAL_ENTITY_NAME ) );
	d.AddDomainValue( Type( ZVAL_BOOL ) );

	EXPECT_EQ( d.PostLoad(), "" );
	EXPECT_EQ( d.m_Def.m_Vars[ 0 ].m_nStorageOffset, 0 );
	EXPECT_EQ( d.m_Def.m_Vars[ 1 ].m_nStorageOffset, 4 );
	EXPECT_EQ( d.m_Def.m_Vars[ 2 ].m_nStorageOffset, 16 );
	EXPECT_EQ( withState.m_nInstanceStateOffset, 20 );
	EXPECT_EQ( wideState.m_nInstanceStateOffset, 32 );
	EXPECT_EQ( withoutState.m_nInstanceStateOffset, ZELTO_STORAGE_OFFSET_NONE );
	EXPECT_EQ( sizeOnly.m_nInstanceStateOffset, ZELTO_STORAGE_OFFSET_NONE );
	EXPECT_STREQ( withState.m_StateMemberName.Get(), "7" );
	EXPECT_STREQ( wideState.m_StateMemberName.Get(), "42" );
	// The count is asserted because the next lines index the list, which holds the placed cells in
	// the order of m_Cells.
	ASSERT_EQ( d.m_Def.m_StatefulCells.Count(), 2 );
	EXPECT_EQ( d.m_Def.m_StatefulCells[ 0 ], &withState );
	EXPECT_EQ( d.m_Def.m_StatefulCells[ 1 ], &wideState );
	EXPECT_EQ( d.m_Def.m_DomainValues[ 0 ].m_nStorageOffset, 40 );
	EXPECT_EQ( d.m_Def.m_DomainValues[ 1 ].m_nStorageOffset, 48 );
	// The size is where the last element ends. It is not rounded up to the alignment of 8, which
	// would give 56.
	EXPECT_EQ( d.m_Def.m_nInstanceStorageSize, 49u );
	EXPECT_EQ( d.m_Def.m_nInstanceStorageAlignment, 8u );
}

// Variables, constants and registers share one rule: an offset is the running size rounded up to
// the type's alignment, and the layout takes the largest alignment it met. In "resource name
// variant" the bool at 224 brings the size to 225, so the variant moves up to 240 and ends at 272.
TEST( PostLoadLayout, LayoutsOfTheWorkedCases )
{
	struct Case
	{
		const char *m_pszName;
		// Types are given as text because an array also needs its element type, as in
		// ZVAL_ARRAY:ZVAL_INT.
		std::vector<const char *> m_Types;
		std::vector<int> m_Offsets;
		uint64_t m_nSize;
		uint64_t m_nAlignment;
	} cases[] = {
		{ "int vec3 bool", { "ZVAL_INT", "ZVAL_VEC3", "ZVAL_BOOL" }, { 0, 4, 16 }, 17, 4 },
		{ "nothing", {}, {}, 0, 0 },
		// A type without storage still gets an offset, at the running size.
		{ "bool void int", { "ZVAL_BOOL", "ZVAL_VOID", "ZVAL_INT" }, { 0, 1, 4 }, 8, 4 },
		{ "bool transform string", { "ZVAL_BOOL", "ZVAL_TRANSFORM", "ZVAL_STRING" }, { 0, 16, 48 }, 56, 16 },
		{ "color vec2 array", { "ZVAL_COLOR_RGB", "ZVAL_VEC2", "ZVAL_ARRAY:ZVAL_INT" }, { 0, 4, 16 }, 24, 8 },
		{ "resource name variant", { "ZVAL_RESOURCE_NAME", "ZVAL_BOOL", "ZVAL_VARIANT" }, { 0, 224, 240 }, 272, 16 },
	};
	for ( const Case &c : cases )
	{
		// The same types as variables, as constants and as the registers of a chunk.
		CDefinition d;
		std::vector<CZeltoValueFullType> registers;
		for ( const char *pszType : c.m_Types )
		{
			d.AddVar( Type( pszType ) );
			d.AddConstant( Type( pszType ) );
			registers.push_back( Type( pszType ) );
		}
		d.AddChunk( registers );
		EXPECT_EQ( d.PostLoad(), "" ) << c.m_pszName;
		const CZelto_Chunk &chunk = d.Chunk( 0 );
		ASSERT_EQ( chunk.m_RegisterOffsets.Count(), int( c.m_Offsets.size() ) ) << c.m_pszName;
		for ( size_t i = 0; i < c.m_Offsets.size(); ++i )
		{
			EXPECT_EQ( d.m_Def.m_Vars[ int( i ) ].m_nStorageOffset, c.m_Offsets[ i ] ) << c.m_pszName << " variable " << i;
			EXPECT_EQ( d.m_Def.m_Constants[ int( i ) ].m_nStorageOffset, c.m_Offsets[ i ] ) << c.m_pszName << " constant " << i;
			EXPECT_EQ( chunk.m_RegisterOffsets[ int( i ) ], c.m_Offsets[ i ] ) << c.m_pszName << " register " << i;
		}
		EXPECT_EQ( d.m_Def.m_nInstanceStorageSize, c.m_nSize ) << c.m_pszName;
		EXPECT_EQ( d.m_Def.m_nInstanceStorageAlignment, c.m_nAlignment ) << c.m_pszName;
		EXPECT_EQ( chunk.m_nRegisterFrameSize, c.m_nSize ) << c.m_pszName;
		EXPECT_EQ( chunk.m_nRegisterFrameAlignment, c.m_nAlignment ) << c.m_pszName;
		EXPECT_EQ( uint64_t( d.m_Def.m_ConstantStorage.Count() ), c.m_nSize ) << c.m_pszName;
	}
}

// Reads each constant back from the raw storage at the offset the pass gave it, which checks the
// offset and the written bytes together.
TEST( PostLoadLayout, ConstantStorageHoldsEachConstantsValueFromItsDocument )
{
	CDefinition d;
	const int nInt = d.AddConstant( Type( ZVAL_INT ) );
	const int nString = d.AddConstant( Type( ZVAL_STRING ) );
	const int nFloat = d.AddConstant( Type( ZVAL_FLOAT ) );
	const int nEHandle = d.AddConstant( Type( ZVAL_EHANDLE ) );
	d.m_Def.m_Constants[ nInt ].m_Value.SetInt32( 7 );
	d.m_Def.m_Constants[ nString ].m_Value.SetString( "seven" );
	// 2.5 has an exact float form, so going from the document's double to the stored float loses
	// nothing and the exact comparison below holds.
	d.m_Def.m_Constants[ nFloat ].m_Value.SetDouble( 2.5 );
	// No document value: the type's default (the invalid handle).
	EXPECT_EQ( d.PostLoad(), "" );

	// The base pointer is taken only after the load, because the pass sizes and fills the storage.
	const uint8_t *pStorage = d.m_Def.m_ConstantStorage.Base();
	int32_t nValue = 0;
	memcpy( &nValue, pStorage + d.m_Def.m_Constants[ nInt ].m_nStorageOffset, sizeof( nValue ) );
	EXPECT_EQ( nValue, 7 );
	// A string constant lives in the storage as a CUtlString object, so it is read in place, while
	// the plain numbers are copied out.
	const CUtlString *pText = reinterpret_cast<const CUtlString *>( pStorage + d.m_Def.m_Constants[ nString ].m_nStorageOffset );
	EXPECT_STREQ( pText->Get(), "seven" );
	float flValue = 0;
	memcpy( &flValue, pStorage + d.m_Def.m_Constants[ nFloat ].m_nStorageOffset, sizeof( flValue ) );
	EXPECT_EQ( flValue, 2.5f );
	uint32_t nHandle = 0;
	memcpy( &nHandle, pStorage + d.m_Def.m_Constants[ nEHandle ].m_nStorageOffset, sizeof( nHandle ) );
	EXPECT_EQ( nHandle, 0xFFFFFFFFu );
}

TEST( PostLoadLayout, ConstantValueErrorsNameTheConstant )
{
	CDefinition d;
	d.AddConstant( Type( ZVAL_INT ) );
	const int nBad = d.AddConstant( Type( ZVAL_INT ) );
	// Two to the power 40 does not fit a 32-bit int. The bad constant is the second one, so the
	// index in the message is shown to be its own and not just zero.
	d.m_Def.m_Constants[ nBad ].m_Value.SetInt64( int64_t( 1 ) << 40 );
	const std::string errors = d.PostLoad();
	EXPECT_NE( errors.find( "m_Constants[1].m_Value" ), std::string::npos ) << errors;
}

// The float takes bytes 0 to 3 and the vec4 4 to 19. The transform needs alignment 16, so 20
// rounds up to 32, and it ends at 64, where the bool goes. Registers are not reordered to save the
// 12 bytes of padding.
TEST( PostLoadLayout, RegisterOffsetsAreKeptByRegisterNumberAndNullChunksAreSkipped )
{
	CDefinition d;
	d.m_Def.m_Chunks.AddToTail( nullptr );
	const int c = d.AddChunk( { Type( ZVAL_FLOAT ), Type( ZVAL_VEC4 ), Type( ZVAL_TRANSFORM ), Type( ZVAL_BOOL ) } );
	EXPECT_EQ( d.PostLoad(), "" );
	const CZelto_Chunk &chunk = d.Chunk( c );
	ASSERT_EQ( chunk.m_RegisterOffsets.Count(), 4 );
	EXPECT_EQ( chunk.m_RegisterOffsets[ 0 ], 0 );
	EXPECT_EQ( chunk.m_RegisterOffsets[ 1 ], 4 );
	EXPECT_EQ( chunk.m_RegisterOffsets[ 2 ], 32 );
	EXPECT_EQ( chunk.m_RegisterOffsets[ 3 ], 64 );
	EXPECT_EQ( chunk.m_nRegisterFrameSize, 65u );
	EXPECT_EQ( chunk.m_nRegisterFrameAlignment, 16u );
}

// Every layout may end at 0xFFFE at most; one byte more fails the load, naming the element that did not fit, and
// what was not placed keeps the offset none.
TEST( PostLoadLayout, LayoutsPastTheSixteenBitLimitFailTheLoad )
{
	enum Kind_t
	{
		VARIABLES,
		CONSTANTS,
		DOMAIN_VALUES,
		REGISTERS,
	};
	// Bools take one byte, so 65534 of them end exactly at the limit and one more is refused. A
	// resource name takes 224 bytes: 292 of them end at 65408, while 293 would need 65632.
	struct Case
	{
		Kind_t m_nKind;
		ZeltoValueType_t m_nType;
		int m_nCount;
		const char *m_pszFailure; // null: fits
	} cases[] = {
		{ VARIABLES, ZVAL_BOOL, 65534, nullptr },
		{ VARIABLES, ZVAL_BOOL, 65535, "m_Vars[65534]: Instance storage grows past 65534 bytes here" },
		{ VARIABLES, ZVAL_RESOURCE_NAME, 292, nullptr },
		{ VARIABLES, ZVAL_RESOURCE_NAME, 293, "m_Vars[292]: Instance storage grows past 65534 bytes here" },
		{ CONSTANTS, ZVAL_RESOURCE_NAME, 293, "m_Constants[292]: Constant storage grows past 65534 bytes here" },
		{ DOMAIN_VALUES, ZVAL_BOOL, 65535, "m_DomainValues[65534]: Instance storage grows past 65534 bytes here" },
		{ REGISTERS, ZVAL_RESOURCE_NAME, 292, nullptr },
		{ REGISTERS, ZVAL_RESOURCE_NAME, 293, "m_Chunks[0].m_Registers[292]: Register frame grows past 65534 bytes here" },
	};
	for ( const Case &c : cases )
	{
		CDefinition d;
		std::vector<CZeltoValueFullType> registers;
		for ( int i = 0; i < c.m_nCount; ++i )
		{
			if ( c.m_nKind == VARIABLES )
				d.AddVar( Type( c.m_nType ) );
			else if ( c.m_nKind == CONSTANTS )
				d.AddConstant( Type( c.m_nType ) );
			else if ( c.m_nKind == DOMAIN_VALUES )
				d.AddDomainValue( Type( c.m_nType ) );
			else
				registers.push_back( Type( c.m_nType ) );
		}
		if ( c.m_nKind == REGISTERS )
			d.AddChunk( registers );
		const std::string errors = d.PostLoad();
		const std::string label = std::to_string( c.m_nKind ) + " x" + std::to_string( c.m_nCount );
		if ( !c.m_pszFailure )
		{
			EXPECT_EQ( errors, "" ) << label;
			EXPECT_TRUE( d.m_bOk ) << label;
			continue;
		}
		EXPECT_FALSE( d.m_bOk ) << label;
		EXPECT_NE( errors.find( c.m_pszFailure ), std::string::npos ) << label << ": " << errors;
		// Each failing count is just one more than fits, so the refused element is the last one.
		const int nLast = c.m_nCount - 1;
		// Starts at 0, a valid offset, so the check below cannot pass unless a real offset was
		// read.
		uint16_t nLastOffset = 0;
		if ( c.m_nKind == VARIABLES )
			nLastOffset = d.m_Def.m_Vars[ nLast ].m_nStorageOffset;
		else if ( c.m_nKind == CONSTANTS )
			nLastOffset = d.m_Def.m_Constants[ nLast ].m_nStorageOffset;
		else if ( c.m_nKind == DOMAIN_VALUES )
			nLastOffset = d.m_Def.m_DomainValues[ nLast ].m_nStorageOffset;
		else
			nLastOffset = d.Chunk( 0 ).m_RegisterOffsets[ nLast ];
		EXPECT_EQ( nLastOffset, ZELTO_STORAGE_OFFSET_NONE ) << label;
	}
}

// The int ends at 4 and 70000 bytes cannot follow it. The second cell would fit there on its own,
// but placement stops at the first failure, so later cells and domain values get no offset and the
// list of stateful cells stays empty.
TEST( PostLoadLayout, ACellStateTooLargeForTheInstanceStorageFailsTheLoad )
{
	CDefinition d;
	d.AddVar( Type( ZVAL_INT ) );
	CStateCell huge( 3, 70000, 4 ), later( 4, 4, 4 );
	CellsOwnedByTheTest owned{ d.m_Def };
	d.m_Def.m_Cells.AddToTail( &huge );
	d.m_Def.m_Cells.AddToTail( &later );
	d.AddDomainValue( Type( ZVAL_INT ) );
	const std::string errors = d.PostLoad();
	EXPECT_FALSE( d.m_bOk );
	EXPECT_NE( errors.find( "m_Cells[0]: Instance storage grows past 65534 bytes here" ), std::string::npos ) << errors;
	EXPECT_EQ( huge.m_nInstanceStateOffset, ZELTO_STORAGE_OFFSET_NONE );
	EXPECT_EQ( later.m_nInstanceStateOffset, ZELTO_STORAGE_OFFSET_NONE );
	EXPECT_EQ( d.m_Def.m_StatefulCells.Count(), 0 );
	EXPECT_EQ( d.m_Def.m_DomainValues[ 0 ].m_nStorageOffset, ZELTO_STORAGE_OFFSET_NONE );
}

} // namespace
