// Schema descriptions of the index types: each is a record of one builtin integer field m_Value, marked as standing
// for its integer. The service never creates them.
#include "zelto_system/graphdef/graphdef_types.h"

#include "zelto_system/values/reflected_class.h"

namespace
{

// Describes every boxed index type to the schema system through one shared recipe. The macro at
// the end specialises ZeltoReflection for a type by inheriting the common template, which supplies
// this metadata entry and the single member m_Value. The member's kind turns the integer type into
// its schema builtin at compile time, so int32_t, int16_t and uint16_t types can share the recipe.
const SchemaMetadataEntry_t kBoxedIntegerMetadata[] = { { ZELTO_SCHEMA_META_BOXED_INTEGER, nullptr } };

template <typename T> constexpr int32_t BuiltinOf()
{
	if constexpr ( std::is_same_v<T, int32_t> )
		return SCHEMA_BUILTIN_INT32;
	else if constexpr ( std::is_same_v<T, int16_t> )
		return SCHEMA_BUILTIN_INT16;
	else
	{
		// The condition depends on T, so it is tested only when this branch is instantiated: a
		// boxed type over a fourth integer fails to compile instead of being described as uint16.
		static_assert( std::is_same_v<T, uint16_t> );
		return SCHEMA_BUILTIN_UINT16;
	}
}

// The one field: the integer itself, a builtin.
template <typename V> struct BuiltinIntegerKind : ZeltoMemberKindBase
{
	static constexpr int32_t kBuiltin = BuiltinOf<V>();
};

} // namespace

template <typename T> struct ZeltoBoxedIntegerReflection : ZeltoSchemaOnlyReflection<T>
{
	typedef T Self;
	static constexpr const SchemaMetadataEntry_t *kMetadata = kBoxedIntegerMetadata;
	// Must equal the number of entries in kBoxedIntegerMetadata; nothing here derives it.
	static constexpr int32_t kMetadataCount = 1;
	static constexpr auto Members() { return std::tuple{ ZELTO_MEMBER_AS( m_Value, BuiltinIntegerKind ) }; }
};

#define ZELTO_DEFINE_BOXED_INTEGER_SCHEMA( Name )                                                        \
	template <> struct ZeltoReflection<Name> : ZeltoBoxedIntegerReflection<Name>                       \
	{                                                                                                  \
	};                                                                                                 \
	ZELTO_DEFINE_REFLECTED_SCHEMA_CLASS( Name )

// The same thirteen types as the header declares, so a new index type needs a line in both places.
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
// The one type here over uint16_t, which takes the last branch of BuiltinOf.
ZELTO_DEFINE_BOXED_INTEGER_SCHEMA( ZeltoRuntimeStateOffset_t );
ZELTO_DEFINE_BOXED_INTEGER_SCHEMA( ZeltoDocNodeID_t );
