// ZGDInstruction_t's twelve serialized members (reflected: schema description and documents), in memory, field and
// document order: the code by its name in the instruction table (or its decimal text), the indices as ints. The
// index types and the code enum are looked up by name when the class is installed.
#include "zelto_system/graphdef/instruction.h"

#include "zelto_system/graphdef/instruction_code_transfer.h"
#include "zelto_system/values/reflected_class.h"

namespace
{

// The code by its name in the instruction table (every code has a text).
template <typename V> struct InstructionCodeKind : ZeltoMemberKindBase
{
	static SchemaType_t *SchemaType( const CZeltoSchemaFieldTypes &types ) { return types.Enum( "ZeltoInstructionCode_t" ); }
	static void Write( COV3TransferSaveContext &context, const COV3MemberName &name, ZeltoInstructionCode_t nCode )
	{
		char szCode[ ZELTO_INSTRUCTION_CODE_TEXT_SIZE ];
		context.AddMemberString( name, ZeltoInstructionCodeToText( nCode, szCode ) );
	}
	static void Read( COV3TransferLoadContext &context, const Orvane3 &node, ZeltoInstructionCode_t &nCode )
	{
		nCode = ZeltoInstructionCodeFromNode( node, &context );
	}
};

} // namespace

template <> struct ZeltoReflection<ZGDInstruction_t> : ZeltoRecordReflection<ZGDInstruction_t>
{
	static constexpr auto Members()
	{
		return std::tuple{ ZELTO_MEMBER_AS( m_nCode, InstructionCodeKind ), ZELTO_MEMBER( m_nVar ), ZELTO_MEMBER( m_nReg0 ), ZELTO_MEMBER( m_nReg1 ),
			ZELTO_MEMBER( m_nReg2 ), ZELTO_MEMBER( m_nInvokeBindingIndex ), ZELTO_MEMBER( m_nChunk ), ZELTO_MEMBER( m_nDestInstruction ),
			ZELTO_MEMBER( m_nCallInfoIndex ), ZELTO_MEMBER( m_nConstIdx ), ZELTO_MEMBER( m_nDomainValueIdx ), ZELTO_MEMBER( m_nBlackboardReferenceIdx ) };
	}
};

ZELTO_DEFINE_REFLECTED_RECORD( ZGDInstruction_t )
