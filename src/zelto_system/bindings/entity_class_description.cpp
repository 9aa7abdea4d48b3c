// The module's list of entity-class descriptions.
#include "zelto_system/bindings/entity_class_description.h"

#include "zelto_system/bindings/static_node_list.h"

namespace
{
// Keeps the module's entity-class descriptions as one linked list entered through this head, which
// constant initialisation makes null before any dynamic initialiser can link a node.
ZeltoEntityClassDescription_t *s_pDescriptions = nullptr;
} // namespace

void ZeltoRegisterEntityClassDescription( ZeltoEntityClassDescription_t *pNode ) { ZeltoLinkNodeAtHead( s_pDescriptions, pNode ); }

ZeltoEntityClassDescription_t *ZeltoGetEntityClassDescriptionListHead() { return s_pDescriptions; }
