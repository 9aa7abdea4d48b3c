// The post-load pass: layouts, constant storage, and the check and specialisation of every instruction (the rules are
// in graphdef_postload.h).
//
// Rules to keep here:
//  - OperandsInRange runs before any family check: the checks index registers, variables, constants and domain
//    values without testing them again (the asserts say so);
//  - one check per instruction family, in the family table below; a family check answers the code the instruction
//    keeps (its generic code, a typed code, or NOP) and never reads operands its family does not use.
#include "zelto_system/graphdef/graphdef_postload.h"

#include <cstdlib>
#include <cstring>

#include "foundation/documents/ov3_transfer.h"
#include "kovo0/dbg.h"
#include "zelto_system/bindings/domain_scope_loader.h"
#include "zelto_system/bindings/invoke_binding_args.h"
#include "zelto_system/diagnostics/zelto_log_channel.h"
#include "zelto_system/graphdef/cell_base.h"
#include "zelto_system/graphdef/graphdef.h"
#include "zelto_system/graphdef/graphdef_index_checks.h"
#include "zelto_system/graphdef/invoke_call_plan.h"
#include "zelto_system/graphdef/variable_names_check.h"
#include "zelto_system/interfaces/zelto_system_interface.h"
#include "zelto_system/values/schema_registration.h"
#include "zelto_system/values/typed_value.h"
#include "zelto_system/values/value_document.h"

using Code = ZeltoInstructionCode_t;

bool ZeltoStorageLayout_t::Place( uint64_t nSize, uint64_t nAlignment, uint16_t &nOffset )
{
	if ( nAlignment == 0 )
		nAlignment = 1;
	// Sizes and alignments past the limit cannot fit; testing them first keeps the sums below from wrapping.
	if ( nSize > ZELTO_STORAGE_LAYOUT_LIMIT || nAlignment > ZELTO_STORAGE_LAYOUT_LIMIT )
		return false;
	const uint64_t nStart = ( m_nSize + nAlignment - 1 ) / nAlignment * nAlignment;
	if ( nStart + nSize > ZELTO_STORAGE_LAYOUT_LIMIT )
		return false;
	nOffset = uint16_t( nStart );
	m_nSize = nStart + nSize;
	if ( nAlignment > m_nAlignment )
		m_nAlignment = nAlignment;
	return true;
}

namespace
{

constexpr COV3MemberName kChunks = OV3_MEMBER_NAME( "m_Chunks" );
constexpr COV3MemberName kCells = OV3_MEMBER_NAME( "m_Cells" );
constexpr COV3MemberName kVars = OV3_MEMBER_NAME( "m_Vars" );
constexpr COV3MemberName kConstants = OV3_MEMBER_NAME( "m_Constants" );
constexpr COV3MemberName kValue = OV3_MEMBER_NAME( "m_Value" );
constexpr COV3MemberName kDomainValues = OV3_MEMBER_NAME( "m_DomainValues" );
constexpr COV3MemberName kRegisters = OV3_MEMBER_NAME( "m_Registers" );

bool IsMinimalDefinitionLoadingEnabled() { return g_pZeltoSystem && g_pZeltoSystem->IsMinimalDefinitionLoadingEnabled(); }

// The cell a CELL_INVOKE of the binding passes, or null when there is none (the invoke then fails its cursor before
// calling anything).
const CZeltoCell_Base *InvokedCell( const CZeltoGraphDef &def, const CZelto_InvokeBinding &binding )
{
	const ZeltoRuntimeCellIndex_t nCell = binding.m_nCellIndex;
	return nCell.IsValidFor( def.m_Cells.Count() ) ? def.m_Cells[ nCell ] : nullptr;
}

// Whether a cell may be handed to a function of the table: a cell class's functions treat their object as a cell of
// their class, so the cell's schema class must be that class or derive from it with the class at offset 0. Other
// tables (libraries, domain classes) take no cell object.
bool CellFitsTable( const CZeltoCell_Base &cell, const ZeltoFunctionBindingRegistration_t *pTable )
{
	if ( !pTable || pTable->m_nKind != ZELTO_BINDING_TABLE_KIND_CELL )
		return true;
	const SchemaClassInfo_t *pClass = cell.GetSchemaClassBinding();
	const SchemaType_t *pType =
		pClass && pClass->m_pTypeScope && pTable->m_pszClassName ? pClass->m_pTypeScope->FindDeclaredClass( pTable->m_pszClassName ) : nullptr;
	return pType && ZeltoSchemaIsDerivedFrom( pClass, pType->m_pClassInfo );
}

// Reports that a layout passed the limit at element i of member (inside chunk nChunk's record when nChunk >= 0).
void ReportLayoutOverflow( COV3TransferLoadContext &context, const char *pszLayout, int nChunk, const COV3MemberName &member, int i )
{
	if ( nChunk >= 0 )
	{
		context.PushMemberName( kChunks );
		context.PushArrayIndex( nChunk );
	}
	context.PushMemberName( member );
	context.PushArrayIndex( i );
	context.ReportError( "%s grows past %d bytes here; its offsets are 16-bit", pszLayout, int( ZELTO_STORAGE_LAYOUT_LIMIT ) );
	context.PopPath();
	context.PopPath();
	if ( nChunk >= 0 )
	{
		context.PopPath();
		context.PopPath();
	}
}

// ---- Layouts ----

// Variables, then the cells that have instance state, then the domain values. After an overflow nothing more is
// placed (the load has failed).
void LayoutInstanceStorage( CZeltoGraphDef &def, COV3TransferLoadContext &context )
{
	static const char kLayout[] = "Instance storage";
	ZeltoStorageLayout_t layout;
	def.m_StatefulCells.RemoveAll();
	bool bFits = true;

	for ( int i = 0; bFits && i < def.m_Vars.Count(); ++i )
	{
		CZelto_Variable &var = def.m_Vars[ i ];
		const ZeltoValueSizeAndAlignment_t storage = ZeltoGetValueTypeSizeAndAlignment( var.m_Type.m_nType );
		if ( !( bFits = layout.Place( uint64_t( storage.m_nSize ), uint64_t( storage.m_nAlignment ), var.m_nStorageOffset ) ) )
			ReportLayoutOverflow( context, kLayout, -1, kVars, i );
	}

	for ( int i = 0; bFits && i < def.m_Cells.Count(); ++i )
	{
		CZeltoCell_Base *pCell = def.m_Cells[ i ];
		if ( !pCell )
			continue;
		const ZeltoCellStateLayout_t state = pCell->GetInstanceStateLayout();
		if ( !state.HasState() )
			continue;
		uint16_t nOffset = ZELTO_STORAGE_OFFSET_NONE;
		if ( !( bFits = layout.Place( state.m_nSize, state.m_nAlignment, nOffset ) ) )
		{
			ReportLayoutOverflow( context, kLayout, -1, kCells, i );
			break;
		}
		pCell->m_nInstanceStateOffset = nOffset;
		pCell->m_StateMemberName.SetInt( pCell->m_nEditorNodeID );
		def.m_StatefulCells.AddToTail( pCell );
	}

	for ( int i = 0; bFits && i < def.m_DomainValues.Count(); ++i )
	{
		CZelto_DomainValue &value = def.m_DomainValues[ i ];
		const ZeltoValueSizeAndAlignment_t storage = ZeltoGetValueTypeSizeAndAlignment( value.m_RequiredRuntimeType.m_nType );
		if ( !( bFits = layout.Place( uint64_t( storage.m_nSize ), uint64_t( storage.m_nAlignment ), value.m_nStorageOffset ) ) )
			ReportLayoutOverflow( context, kLayout, -1, kDomainValues, i );
	}

	def.m_nInstanceStorageSize = layout.m_nSize;
	def.m_nInstanceStorageAlignment = layout.m_nAlignment;
}

// The number of floats a constant of the type is read from (0: the type is not a float list); a transform may also
// leave out its scale.
int FloatListLength( ZeltoValueType_t nType, bool *pbScaleOptional )
{
	*pbScaleOptional = nType == ZVAL_TRANSFORM;
	switch ( nType )
	{
	case ZVAL_VEC2: return 2;
	case ZVAL_VEC3:
	case ZVAL_QANGLE:
	case ZVAL_VEC3_WORLDSPACE: return 3;
	case ZVAL_VEC4: return 4;
	case ZVAL_TRANSFORM:
	case ZVAL_TRANSFORM_WORLDSPACE: return 8;
	default: return 0;
	}
}

// A text of exactly nCount numbers separated by blanks (the text form of a float list).
bool IsTextOfNumbers( const char *pText, int nCount )
{
	int n = 0;
	for ( const char *p = pText;; )
	{
		while ( *p == ' ' )
			++p;
		if ( !*p )
			break;
		char *pEnd = nullptr;
		strtod( p, &pEnd );
		if ( pEnd == p || ( *pEnd && *pEnd != ' ' ) )
			return false;
		p = pEnd;
		++n;
	}
	return n == nCount;
}

// A float-list constant's value must hold its floats: null (the defaults), an array of nCount numbers (or one
// fewer where the scale may be left out), or their text form. A blob, a table, or an array of texts would read as
// zeros without a word.
bool IsFloatListOfShape( Orvane3 &node, int nCount, bool bScaleOptional )
{
	if ( node.IsNull() )
		return true;
	if ( node.IsString() )
		return IsTextOfNumbers( node.GetString(), nCount ) || ( bScaleOptional && IsTextOfNumbers( node.GetString(), nCount - 1 ) );
	if ( !node.IsArray() )
		return false;
	const int n = node.GetArrayCount();
	if ( n != nCount && !( bScaleOptional && n == nCount - 1 ) )
		return false;
	if ( !node.IsGenericArray() )
		return true; // packed arrays hold numbers
	for ( int i = 0; i < n; ++i )
	{
		const uint8_t nBasic = node.GetArrayElement( i )->GetBasicType();
		if ( nBasic != OV3_BASIC_INT && nBasic != OV3_BASIC_UINT && nBasic != OV3_BASIC_DOUBLE )
			return false;
	}
	return true;
}

// Places every constant, sizes the storage once, then reads each placed constant's value into it.
void LayoutConstantStorage( CZeltoGraphDef &def, COV3TransferLoadContext &context )
{
	ZeltoStorageLayout_t layout;
	for ( int i = 0; i < def.m_Constants.Count(); ++i )
	{
		CZelto_Constant &constant = def.m_Constants[ i ];
		const ZeltoValueSizeAndAlignment_t storage = ZeltoGetValueTypeSizeAndAlignment( constant.m_Type.m_nType );
		if ( !layout.Place( uint64_t( storage.m_nSize ), uint64_t( storage.m_nAlignment ), constant.m_nStorageOffset ) )
		{
			ReportLayoutOverflow( context, "Constant storage", -1, kConstants, i );
			break;
		}
	}

	def.m_ConstantStorage.SetCount( int( layout.m_nSize ) );
	for ( int i = 0; i < def.m_Constants.Count(); ++i )
	{
		CZelto_Constant &constant = def.m_Constants[ i ];
		if ( constant.m_nStorageOffset == ZELTO_STORAGE_OFFSET_NONE )
			continue;
		Assert( constant.m_nStorageOffset + ZeltoGetValueTypeSizeAndAlignment( constant.m_Type.m_nType ).m_nSize <= def.m_ConstantStorage.Count() );
		void *pValue = def.m_ConstantStorage.Base() + constant.m_nStorageOffset;
		ZeltoInitDefaultValue( constant.m_Type.m_nType, pValue );
		// Errors name the constant's value.
		context.PushMemberName( kConstants );
		context.PushArrayIndex( i );
		context.PushMemberName( kValue );
		bool bScaleOptional = false;
		const int nFloats = FloatListLength( constant.m_Type.m_nType, &bScaleOptional );
		if ( nFloats > 0 && !IsFloatListOfShape( constant.m_Value, nFloats, bScaleOptional ) )
			context.ReportError( "A constant of type %s needs %d numbers; the value is a %s", ZeltoValueTypeToString( constant.m_Type.m_nType ), nFloats,
				Orvane3::GetBasicTypeName( constant.m_Value.GetBasicType() ) );
		context.PushNode( &constant.m_Value );
		ZeltoLoadTypedValueFromOV3( constant.m_Type, pValue, context );
		context.PopNode();
		context.PopPath();
		context.PopPath();
		context.PopPath();
	}
}

// Places chunk nChunk's registers; the offsets are kept by register number. A record whose number is not its position
// (a load error of the chunk already) is placed, but not entered under a number outside the records.
void LayoutRegisterFrame( CZelto_Chunk &chunk, int nChunk, COV3TransferLoadContext &context )
{
	const int nCount = chunk.m_Registers.Count();
	chunk.m_RegisterOffsets.SetCount( nCount );
	for ( int r = 0; r < nCount; ++r )
		chunk.m_RegisterOffsets[ r ] = ZELTO_STORAGE_OFFSET_NONE;

	ZeltoStorageLayout_t layout;
	for ( int r = 0; r < nCount; ++r )
	{
		const CZelto_RegisterInfo &reg = chunk.m_Registers[ r ];
		const ZeltoValueSizeAndAlignment_t storage = ZeltoGetValueTypeSizeAndAlignment( reg.m_Type.m_nType );
		uint16_t nOffset = ZELTO_STORAGE_OFFSET_NONE;
		if ( !layout.Place( uint64_t( storage.m_nSize ), uint64_t( storage.m_nAlignment ), nOffset ) )
		{
			ReportLayoutOverflow( context, "Register frame", nChunk, kRegisters, r );
			break;
		}
		if ( reg.m_nReg.IsValidFor( nCount ) )
			chunk.m_RegisterOffsets[ reg.m_nReg ] = nOffset;
	}
	chunk.m_nRegisterFrameSize = layout.m_nSize;
	chunk.m_nRegisterFrameAlignment = layout.m_nAlignment;
}

// ---- Instructions ----

// One instruction being checked, with what its checks read.
struct CInstructionCheck
{
	CZeltoGraphDef &m_Def;
	const CZelto_Chunk &m_Chunk;
	ZGDInstruction_t &m_Instruction;
	ZeltoInvokeResolutionCache_t &m_Cache;
	Code m_nGeneric;

	const CZeltoValueFullType &Register( int nReg ) const
	{
		Assert( nReg >= 0 && nReg < m_Chunk.m_Registers.Count() );
		return m_Chunk.m_Registers[ nReg ].m_Type;
	}
	const CZeltoValueFullType &R0() const { return Register( m_Instruction.m_nReg0 ); }
	const CZeltoValueFullType &R1() const { return Register( m_Instruction.m_nReg1 ); }
	const CZeltoValueFullType &R2() const { return Register( m_Instruction.m_nReg2 ); }
	const CZelto_Variable &Variable() const
	{
		Assert( m_Instruction.m_nVar.IsValidFor( m_Def.m_Vars.Count() ) );
		return m_Def.m_Vars[ m_Instruction.m_nVar ];
	}
	// The code the instruction keeps when bKeep, else NOP.
	Code KeepIf( bool bKeep ) const { return bKeep ? m_nGeneric : Code::NOP; }
};

// ---- Operand ranges ----

bool ChunkExists( const CZeltoGraphDef &def, int32_t nChunk ) { return nChunk >= 0 && nChunk < def.m_Chunks.Count() && def.m_Chunks[ nChunk ]; }

typedef bool ( *OperandInRangeFn_t )( const CZeltoGraphDef &def, const CZelto_Chunk &chunk, const ZGDInstruction_t &instruction );

struct OperandRange_t
{
	uint16_t m_nOperands; // the operand bits this row checks
	OperandInRangeFn_t m_pfnInRange;
};

// Every operand field an instruction may use, with the table it must lie in. Invoke binding indices are not here:
// the resolution tests them and logs what it cannot resolve.
constexpr OperandRange_t kOperandRanges[] = {
	{ ZELTO_OPERAND_R0_OUT | ZELTO_OPERAND_R0_IN,
		[]( const CZeltoGraphDef &, const CZelto_Chunk &chunk, const ZGDInstruction_t &ins ) { return ins.m_nReg0.IsValidFor( chunk.m_Registers.Count() ); } },
	{ ZELTO_OPERAND_R1,
		[]( const CZeltoGraphDef &, const CZelto_Chunk &chunk, const ZGDInstruction_t &ins ) { return ins.m_nReg1.IsValidFor( chunk.m_Registers.Count() ); } },
	{ ZELTO_OPERAND_R2,
		[]( const CZeltoGraphDef &, const CZelto_Chunk &chunk, const ZGDInstruction_t &ins ) { return ins.m_nReg2.IsValidFor( chunk.m_Registers.Count() ); } },
	{ ZELTO_OPERAND_VAR,
		[]( const CZeltoGraphDef &def, const CZelto_Chunk &, const ZGDInstruction_t &ins ) { return ins.m_nVar.IsValidFor( def.m_Vars.Count() ); } },
	{ ZELTO_OPERAND_CHUNK, []( const CZeltoGraphDef &def, const CZelto_Chunk &, const ZGDInstruction_t &ins ) { return ChunkExists( def, ins.m_nChunk ); } },
	// An instruction of the chunk the code names, or of its own chunk.
	{ ZELTO_OPERAND_DEST_INSTRUCTION,
		[]( const CZeltoGraphDef &def, const CZelto_Chunk &chunk, const ZGDInstruction_t &ins ) {
			const CZelto_Chunk *pTarget = &chunk;
			if ( ins.GetInfo()->Uses( ZELTO_OPERAND_CHUNK ) )
				pTarget = ChunkExists( def, ins.m_nChunk ) ? def.m_Chunks[ ins.m_nChunk ] : nullptr;
			return pTarget && ins.m_nDestInstruction >= 0 && ins.m_nDestInstruction < pTarget->m_Instructions.Count();
		} },
	{ ZELTO_OPERAND_CALL_INFO,
		[]( const CZeltoGraphDef &def, const CZelto_Chunk &, const ZGDInstruction_t &ins ) {
			return ins.m_nCallInfoIndex.IsValidFor( def.m_CallInfos.Count() ) && def.m_CallInfos[ ins.m_nCallInfoIndex ];
		} },
	{ ZELTO_OPERAND_CONST,
		[]( const CZeltoGraphDef &def, const CZelto_Chunk &, const ZGDInstruction_t &ins ) { return ins.m_nConstIdx.IsValidFor( def.m_Constants.Count() ); } },
	{ ZELTO_OPERAND_DOMAIN_VALUE,
		[]( const CZeltoGraphDef &def, const CZelto_Chunk &, const ZGDInstruction_t &ins ) {
			return ins.m_nDomainValueIdx.IsValidFor( def.m_DomainValues.Count() );
		} },
	{ ZELTO_OPERAND_BLACKBOARD_REFERENCE,
		[]( const CZeltoGraphDef &def, const CZelto_Chunk &, const ZGDInstruction_t &ins ) {
			return ins.m_nBlackboardReferenceIdx.IsValidFor( def.m_BlackboardReferences.Count() );
		} },
};

bool OperandsInRange( const CZeltoGraphDef &def, const CZelto_Chunk &chunk, const ZGDInstruction_t &instruction )
{
	const uint16_t nOperands = instruction.GetInfo()->m_nOperands;
	for ( const OperandRange_t &range : kOperandRanges )
	{
		if ( ( nOperands & range.m_nOperands ) && !range.m_pfnInRange( def, chunk, instruction ) )
			return false;
	}
	return true;
}

// ---- Family checks ----

bool IsBool( const CZeltoValueFullType &type ) { return type.m_nType == ZVAL_BOOL; }

// GET_CONST: the value goes into the instruction when it fits the slot at its alignment and its type may be held
// there; otherwise the slot points at it. The value stays in the constant storage either way.
Code PlaceConstant( CZeltoGraphDef &def, const CZelto_Constant &constant, ZGDInstruction_t &instruction )
{
	const ZeltoValueSizeAndAlignment_t storage = ZeltoGetValueTypeSizeAndAlignment( constant.m_Type.m_nType );
	Assert( constant.m_nStorageOffset + storage.m_nSize <= def.m_ConstantStorage.Count() );
	uint8_t *pValue = def.m_ConstantStorage.Base() + constant.m_nStorageOffset;

	const uintptr_t nSlot = reinterpret_cast<uintptr_t>( instruction.m_ConstantSlot );
	const uintptr_t nAlignment = uintptr_t( storage.m_nAlignment );
	const uintptr_t nInline = ( nSlot + nAlignment - 1 ) / nAlignment * nAlignment;
	if ( !ZeltoIsConstantTypeHeldByPointer( constant.m_Type.m_nType ) && nInline + uintptr_t( storage.m_nSize ) <= nSlot + sizeof( instruction.m_ConstantSlot ) )
	{
		void *pInline = reinterpret_cast<void *>( nInline );
		ZeltoInitDefaultValue( constant.m_Type.m_nType, pInline );
		ZeltoCopyTypedValue( constant.m_Type, pValue, pInline );
		return Code::GET_CONST_INLINE_STORAGE;
	}
	memcpy( instruction.m_ConstantSlot, &pValue, sizeof( pValue ) );
	return Code::GET_CONST;
}

// The typed code for the types of R1 and R2, kept only when R0 has its result type; else NOP.
Code TypedByOperands( CInstructionCheck &check )
{
	const ZeltoInstructionInfo_t *pTyped = ZeltoFindTypedInstruction( check.m_nGeneric, check.R1().m_nType, check.R2().m_nType );
	return pTyped && check.R0().m_nType == pTyped->m_nResultType ? pTyped->m_nCode : Code::NOP;
}

// Arithmetic and comparisons: operands of one operator type take the typed code of that type (with R0 of its result
// type) or become NOP; the four mixed pairs likewise; other operand types keep the generic code.
Code CheckBinary( CInstructionCheck &check )
{
	const CZeltoValueFullType &left = check.R1();
	const CZeltoValueFullType &right = check.R2();
	const bool bSameType = left == right;
	if ( bSameType ? !ZeltoIsInstructionOperatorType( left.m_nType ) : !ZeltoIsInstructionMixedPair( left.m_nType, right.m_nType ) )
		return check.m_nGeneric;
	return TypedByOperands( check );
}

// Codes typed by the type of one register alone.
Code TypedByRegister( CInstructionCheck &check, const CZeltoValueFullType &type )
{
	const ZeltoInstructionInfo_t *pTyped = ZeltoFindTypedInstruction( check.m_nGeneric, type.m_nType, ZVAL_VOID );
	return pTyped ? pTyped->m_nCode : Code::NOP;
}

typedef Code ( *FamilyCheckFn_t )( CInstructionCheck &check );

struct FamilyCheck_t
{
	ZeltoInstructionFamily_t m_nFamily;
	FamilyCheckFn_t m_pfnCheck;
};

// One row per instruction family, in the order of ZeltoInstructionFamily_t.
constexpr FamilyCheck_t kFamilyChecks[] = {
	{ ZELTO_IFAMILY_PLAIN, []( CInstructionCheck &check ) { return check.m_nGeneric; } },
	{ ZELTO_IFAMILY_CONDITION, []( CInstructionCheck &check ) { return check.KeepIf( IsBool( check.R0() ) ); } },
	{ ZELTO_IFAMILY_INVOKE,
		[]( CInstructionCheck &check ) {
			if ( !check.m_Def.ResolveInvokeBindings( check.m_Instruction, check.m_Cache ) )
				return Code::NOP;
			// Planned for the chunk of the first instruction whose registers allow it.
			ZeltoInvokeBindingArgs_t &args = check.m_Def.m_InvokeBindings[ check.m_Instruction.m_nInvokeBindingIndex ]->m_RuntimeArgs;
			if ( !args.m_CallPlan.m_pChunk )
				ZeltoBuildInvokeCallPlan( args, check.m_Chunk );
			return check.m_nGeneric;
		} },
	{ ZELTO_IFAMILY_SET_VAR, []( CInstructionCheck &check ) { return check.KeepIf( check.R0().IsAssignableTo( check.Variable().m_Type ) ); } },
	{ ZELTO_IFAMILY_GET_VAR, []( CInstructionCheck &check ) { return check.KeepIf( check.Variable().m_Type.IsAssignableTo( check.R0() ) ); } },
	{ ZELTO_IFAMILY_SET_VAR_ARRAY_ELEMENT,
		[]( CInstructionCheck &check ) {
			const CZelto_Variable &var = check.Variable();
			const CZeltoValueFullType *pElement = var.m_Type.m_nType == ZVAL_ARRAY ? var.m_Type.GetElementType() : nullptr;
			return check.KeepIf( pElement && check.R0().IsAssignableTo( *pElement ) && check.R2().m_nType == ZVAL_INT
				&& !check.m_Def.IsVariableObservable( check.m_Instruction.m_nVar ) );
		} },
	{ ZELTO_IFAMILY_SET_VAR_OBSERVABLE,
		[]( CInstructionCheck &check ) {
			const CZelto_Variable &var = check.Variable();
			return check.KeepIf( check.R0().IsAssignableTo( var.m_Type ) && check.m_Def.IsVariableObservable( check.m_Instruction.m_nVar ) );
		} },
	{ ZELTO_IFAMILY_GET_CONST,
		[]( CInstructionCheck &check ) {
			Assert( check.m_Instruction.m_nConstIdx.IsValidFor( check.m_Def.m_Constants.Count() ) );
			const CZelto_Constant &constant = check.m_Def.m_Constants[ check.m_Instruction.m_nConstIdx ];
			// A constant the layout could not place has no value to read.
			if ( constant.m_nStorageOffset == ZELTO_STORAGE_OFFSET_NONE || !constant.m_Type.IsAssignableTo( check.R0() ) )
				return Code::NOP;
			return PlaceConstant( check.m_Def, constant, check.m_Instruction );
		} },
	{ ZELTO_IFAMILY_GET_ARRAY_ELEMENT,
		[]( CInstructionCheck &check ) {
			const CZeltoValueFullType &array = check.R1();
			const CZeltoValueFullType *pElement = array.m_nType == ZVAL_ARRAY ? array.GetElementType() : nullptr;
			return check.KeepIf( pElement && check.R0().IsAssignableTo( *pElement ) && check.R2().m_nType == ZVAL_INT );
		} },
	{ ZELTO_IFAMILY_GET_DOMAIN_VALUE,
		[]( CInstructionCheck &check ) {
			Assert( check.m_Instruction.m_nDomainValueIdx.IsValidFor( check.m_Def.m_DomainValues.Count() ) );
			return check.KeepIf( check.m_Def.m_DomainValues[ check.m_Instruction.m_nDomainValueIdx ].m_RequiredRuntimeType == check.R0() );
		} },
	{ ZELTO_IFAMILY_NOT, []( CInstructionCheck &check ) { return check.KeepIf( IsBool( check.R0() ) && IsBool( check.R1() ) ); } },
	{ ZELTO_IFAMILY_LOGICAL,
		[]( CInstructionCheck &check ) {
			check.m_Def.SpecialiseLogicalOp( check.m_Chunk, check.m_Instruction );
			return check.m_Instruction.m_nCode;
		} },
	// The index was found in range; nothing else is checked.
	{ ZELTO_IFAMILY_BLACKBOARD, []( CInstructionCheck &check ) { return check.m_nGeneric; } },
	{ ZELTO_IFAMILY_NEGATE,
		[]( CInstructionCheck &check ) { return check.R0() == check.R1() ? TypedByRegister( check, check.R0() ) : Code::NOP; } },
	{ ZELTO_IFAMILY_BINARY, &CheckBinary },
	// The vector codes write R0 and read R2 without looking at their types: both must be the ones the code works on,
	// or a vector would be written over a smaller register, or a float read from a smaller one.
	{ ZELTO_IFAMILY_SCALE, &TypedByOperands },
	{ ZELTO_IFAMILY_ELEMENT_ACCESS, &TypedByOperands },
};

constexpr bool FamilyChecksAreInOrder()
{
	for ( int i = 0; i < int( sizeof( kFamilyChecks ) / sizeof( kFamilyChecks[ 0 ] ) ); ++i )
	{
		if ( int( kFamilyChecks[ i ].m_nFamily ) != i )
			return false;
	}
	return true;
}
static_assert( sizeof( kFamilyChecks ) / sizeof( kFamilyChecks[ 0 ] ) == ZELTO_IFAMILY_ELEMENT_ACCESS + 1 && FamilyChecksAreInOrder() );

void CheckInstruction( CZeltoGraphDef &def, const CZelto_Chunk &chunk, ZGDInstruction_t &instruction, ZeltoInvokeResolutionCache_t &cache )
{
	const ZeltoInstructionInfo_t *pInfo = instruction.GetInfo();
	// Codes past the table name no operation; the interpreter passes over them.
	if ( !pInfo )
		return;
	// A typed code read from a document is checked as the generic code it stands for. Run-time words come only from
	// this pass.
	instruction.m_nCode = pInfo->m_nGenericCode;
	instruction.m_pfnInvoke = nullptr;
	memset( instruction.m_ConstantSlot, 0, sizeof( instruction.m_ConstantSlot ) );
	if ( !OperandsInRange( def, chunk, instruction ) )
	{
		instruction.m_nCode = Code::NOP;
		return;
	}
	CInstructionCheck check{ def, chunk, instruction, cache, instruction.m_nCode };
	const ZeltoInstructionFamily_t nFamily = instruction.GetInfo()->m_nFamily;
	Assert( size_t( nFamily ) < sizeof( kFamilyChecks ) / sizeof( kFamilyChecks[ 0 ] ) );
	instruction.m_nCode = kFamilyChecks[ nFamily ].m_pfnCheck( check );
	if ( instruction.m_nCode == Code::NOP )
	{
		instruction.m_pfnInvoke = nullptr;
		memset( instruction.m_ConstantSlot, 0, sizeof( instruction.m_ConstantSlot ) );
	}
}

} // namespace

void CZeltoGraphDef::PostLoad( COV3TransferLoadContext &context )
{
	LayoutInstanceStorage( *this, context );
	LayoutConstantStorage( *this, context );
	for ( int c = 0; c < m_Chunks.Count(); ++c )
	{
		if ( m_Chunks[ c ] )
			LayoutRegisterFrame( *m_Chunks[ c ], c, context );
	}

	// Before the instruction pass, which may turn the instructions that use records into NOP.
	ZeltoCheckDefinitionIndices( *this, context );
	ZeltoCheckVariableNames( *this, context );

	ZeltoInvokeResolutionCache_t cache;
	cache.m_Entries.SetCount( m_InvokeBindings.Count() );
	cache.m_pLoader = context.GetTransferInterface<const CZeltoDomainScopeLoader>( OV3_MEMBER_NAME( ZELTO_TRANSFER_INTERFACE_DOMAIN_SCOPE_LOADER ), true );
	for ( CZelto_Chunk *pChunk : m_Chunks )
	{
		if ( !pChunk )
			continue;
		for ( ZGDInstruction_t &instruction : pChunk->m_Instructions )
			CheckInstruction( *this, *pChunk, instruction, cache );
	}
}

bool CZeltoGraphDef::ResolveInvokeBindings( ZGDInstruction_t &instruction, ZeltoInvokeResolutionCache_t &cache )
{
	const int32_t nIndex = instruction.m_nInvokeBindingIndex;
	const bool bInTable = instruction.m_nInvokeBindingIndex.IsValidFor( m_InvokeBindings.Count() );
	CZelto_InvokeBinding *pBinding = bInTable ? m_InvokeBindings[ nIndex ] : nullptr;
	if ( bInTable )
	{
		if ( cache.m_Entries.Count() < m_InvokeBindings.Count() )
			cache.m_Entries.SetCount( m_InvokeBindings.Count() );
		ZeltoInvokeResolutionCache_t::Entry_t &entry = cache.m_Entries[ nIndex ];
		if ( entry.m_nState == ZeltoInvokeResolutionCache_t::UNVISITED )
		{
			entry.m_nState = ZeltoInvokeResolutionCache_t::UNRESOLVED;
			// The loader of the definition's own domain: another scope's bindings are not the ones it was made with.
			const CZeltoDomainScopeLoader *pLoader = cache.m_pLoader ? cache.m_pLoader : CZeltoDomainScopeLoader::GetRegistrationListHead();
			const ZeltoFunctionBinding_t *pRecord = pBinding && pLoader ? pLoader->FindFunctionBinding( pBinding->m_FuncName.String() ) : nullptr;
			if ( pRecord )
			{
				ZeltoBuildInvokeBindingArgs( pBinding->m_RuntimeArgs, pBinding->m_RegisterMap.m_Inparams, pBinding->m_RegisterMap.m_InparamsWhichCanBeMoved,
					*pRecord );
				ZeltoBuildInvokeRegisterPlan( pBinding->m_RuntimeArgs, pBinding->m_RegisterMap.m_Inparams, pBinding->m_RegisterMap.m_Outparams );
				// A record without a function only describes an outflow: nothing to call.
				if ( pRecord->m_pfnInvoke )
				{
					entry.m_pfnInvoke = pRecord->m_pfnInvoke;
					entry.m_pTable = ZeltoFindBindingRegistration( pRecord );
					entry.m_nState = ZeltoInvokeResolutionCache_t::RESOLVED;
				}
			}
		}
		if ( entry.m_nState == ZeltoInvokeResolutionCache_t::RESOLVED )
		{
			// Checked for each instruction: the same binding may also be invoked without its cell.
			const CZeltoCell_Base *pCell = instruction.m_nCode == Code::CELL_INVOKE ? InvokedCell( *this, *pBinding ) : nullptr;
			if ( !pCell || CellFitsTable( *pCell, entry.m_pTable ) )
			{
				instruction.m_pfnInvoke = entry.m_pfnInvoke;
				return true;
			}
			instruction.m_nCode = Code::NOP;
			instruction.m_pfnInvoke = nullptr;
			if ( !IsMinimalDefinitionLoadingEnabled() && LoggingSystem_IsChannelEnabled( ZeltoLogChannel(), LS_ERROR ) )
			{
				LoggingSystem_Log( ZeltoLogChannel(), LS_ERROR, "Invoke binding %d (%s) is not a function of cell %d (%s), converting to NOP\n",
					nIndex, pBinding->m_FuncName.String(), int32_t( pBinding->m_nCellIndex ), pCell->GetClassName() );
			}
			return false;
		}
	}

	instruction.m_nCode = Code::NOP;
	instruction.m_pfnInvoke = nullptr;
	if ( !IsMinimalDefinitionLoadingEnabled() && LoggingSystem_IsChannelEnabled( ZeltoLogChannel(), LS_ERROR ) )
	{
		LoggingSystem_Log( ZeltoLogChannel(), LS_ERROR, "Invoke binding %d (%s) not found, converting to NOP\n", nIndex,
			pBinding ? pBinding->m_FuncName.String() : "(null)" );
	}
	return false;
}

void CZeltoGraphDef::SpecialiseLogicalOp( const CZelto_Chunk &chunk, ZGDInstruction_t &instruction ) const
{
	const int nCount = chunk.m_Registers.Count();
	Assert( instruction.m_nReg0.IsValidFor( nCount ) && instruction.m_nReg1.IsValidFor( nCount ) && instruction.m_nReg2.IsValidFor( nCount ) );
	const auto isBool = [ & ]( ZeltoRuntimeRegisterIndex_t nReg ) { return nReg.IsValidFor( nCount ) && chunk.m_Registers[ nReg ].m_Type.m_nType == ZVAL_BOOL; };
	if ( !isBool( instruction.m_nReg0 ) || !isBool( instruction.m_nReg1 ) || !isBool( instruction.m_nReg2 ) )
		instruction.m_nCode = Code::NOP;
}
