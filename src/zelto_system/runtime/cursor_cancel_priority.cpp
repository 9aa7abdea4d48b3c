// The schema description of ZeltoCursorCancelPriority_t, with the texts the editor shows for each enumerator.
#include "zelto_system/runtime/cursor_cancel_priority.h"

namespace
{

// Metadata values of texts point at the text pointer.
const char *const kFriendlyNames[] = { "Keep running normally.", "Kill after current node.", "Kill elegantly.", "Kill immediately." };
// Slot 0 is null because None has no description: kNoneMetadata lists a friendly name only.
// Indices in both text tables equal the enumerator values, so a new text goes at the position of
// its value.
const char *const kDescriptions[] = {
	nullptr,
	"Do not stop the current yielding node, but do not continue to the next node afterwards.",
	"Request elegant wind-down of any associated work (e.g. ksq interrupt).",
	"Stop without any wind-down.",
};

const SchemaMetadataEntry_t kNoneMetadata[] = { { "MPropertyFriendlyName", &kFriendlyNames[ 0 ] } };
const SchemaMetadataEntry_t kCancelOnSucceededMetadata[] = { { "MPropertyFriendlyName", &kFriendlyNames[ 1 ] },
	{ "MPropertyDescription", &kDescriptions[ 1 ] } };
const SchemaMetadataEntry_t kSoftCancelMetadata[] = { { "MPropertyFriendlyName", &kFriendlyNames[ 2 ] },
	{ "MPropertyDescription", &kDescriptions[ 2 ] } };
const SchemaMetadataEntry_t kHardCancelMetadata[] = { { "MPropertyFriendlyName", &kFriendlyNames[ 3 ] },
	{ "MPropertyDescription", &kDescriptions[ 3 ] } };

// The number before each metadata array is that array's entry count: 1 for None, 2 for the three
// with a description. It is written by hand, so it must change together with the array.
const SchemaEnumeratorInfo_t kEnumerators[] = {
	{ "None", int64_t( ZeltoCursorCancelPriority_t::None ), 1, kNoneMetadata },
	{ "CancelOnSucceeded", int64_t( ZeltoCursorCancelPriority_t::CancelOnSucceeded ), 2, kCancelOnSucceededMetadata },
	{ "SoftCancel", int64_t( ZeltoCursorCancelPriority_t::SoftCancel ), 2, kSoftCancelMetadata },
	{ "HardCancel", int64_t( ZeltoCursorCancelPriority_t::HardCancel ), 2, kHardCancelMetadata },
};

} // namespace

// The enumerator count comes from the size of kEnumerators, 4 here, so a new row is counted
// without an edit in this initializer.
SchemaEnumInfo_t g_SchemaEnum_ZeltoCursorCancelPriority_t = { nullptr, "ZeltoCursorCancelPriority_t",
	uint8_t( sizeof( ZeltoCursorCancelPriority_t ) ), uint8_t( alignof( ZeltoCursorCancelPriority_t ) ), 0,
	uint16_t( sizeof( kEnumerators ) / sizeof( kEnumerators[ 0 ] ) ), kEnumerators, 0, nullptr, nullptr };
