// Schema descriptions of the index types: each is a record of one builtin integer field m_Value, marked as standing
// for its integer. The service never creates them.
#include "zelto_system/graphdef/graphdef_types.h"

#include "zelto_system/values/schema_glue.h"

namespace
{

const SchemaMetadataEntry_t kBoxedIntegerMetadata[] = { { ZELTO_SCHEMA_META_BOXED_INTEGER, nullptr } };

template <typename T> constexpr int32_t BuiltinOf()
{
	if constexpr ( std::is_same_v<T, int32_t> )
		return SCHEMA_BUILTIN_INT32;
	else if constexpr ( std::is_same_v<T, int16_t> )
		return SCHEMA_BUILTIN_INT16;
	else
	{
		static_assert( std::is_same_v<T, uint16_t> );
		return SCHEMA_BUILTIN_UINT16;
	}
}

} // namespace

#define ZELTO_DEFINE_BOXED_INTEGER_SCHEMA( Name )                                                                     \
	namespace                                                                                                          \
	{                                                                                                                  \
	SchemaFieldInfo_t g_Fields_##Name[] = { ZELTO_SCHEMA_FIELD( Name, m_Value, BuiltinOf<Name::Integer_t>() ) };       \
	}                                                                                                                  \
	SchemaClassInfo_t g_SchemaClass_##Name = ZeltoSchemaClassInfo<Name>( #Name, g_Fields_##Name, SCHEMA_CLASS_FLAG_NO_SCHEMA_ALLOCATION, \
		&ZeltoSchemaClassCallback<Name, g_SchemaClass_##Name, ZELTO_SCHEMA_GLUE_BINDING>,                               \
		ZeltoSchemaClassExtras_t{}.WithMetadata( kBoxedIntegerMetadata ) )

ZELTO_DEFINE_BOXED_INTEGER_SCHEMA( ZeltoRuntimeChunkIndex_t );
ZELTO_DEFINE_BOXED_INTEGER_SCHEMA( ZeltoRuntimeCellIndex_t );
ZELTO_DEFINE_BOXED_INTEGER_SCHEMA( ZeltoRuntimeVarIndex_t );
ZELTO_DEFINE_BOXED_INTEGER_SCHEMA( ZeltoRuntimeInvokeIndex_t );
ZELTO_DEFINE_BOXED_INTEGER_SCHEMA( ZeltoRuntimeCallInfoIndex_t );
ZELTO_DEFINE_BOXED_INTEGER_SCHEMA( ZeltoRuntimeOutputIndex_t );
ZELTO_DEFINE_BOXED_INTEGER_SCHEMA( ZeltoRuntimeEntrypointIndex_t );
ZELTO_DEFINE_BOXED_INTEGER_SCHEMA( ZeltoRuntimeRegisterIndex_t );
ZELTO_DEFINE_BOXED_INTEGER_SCHEMA( ZeltoRuntimeConstantIndex_t );
ZELTO_DEFINE_BOXED_INTEGER_SCHEMA( ZeltoRuntimeDomainValueIndex_t );
ZELTO_DEFINE_BOXED_INTEGER_SCHEMA( ZeltoRuntimeBlackboardReferenceIndex_t );
ZELTO_DEFINE_BOXED_INTEGER_SCHEMA( ZeltoRuntimeStateOffset_t );
ZELTO_DEFINE_BOXED_INTEGER_SCHEMA( ZeltoDocNodeID_t );
