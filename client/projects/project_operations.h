// The records the project operations of MemoryAPI take and return, gathered for
// client/memory/memory_api.h, which declares the operations. The operations themselves are
// defined in project_operations.cpp beside this header.
//
// Not a type of its own: include the record's own header where only it is needed.
#ifndef VELTO_CLIENT_PROJECTS_PROJECT_OPERATIONS_H_
#define VELTO_CLIENT_PROJECTS_PROJECT_OPERATIONS_H_

#include "client/memory/memory_project.h"
#include "client/projects/collaborator_suggestion.h"
#include "client/projects/project_description.h"
#include "client/projects/project_keys.h"
#include "client/projects/project_suggestion.h"
#include "client/projects/sessions_page.h"
#include "client/projects/suggestion_chosen.h"
#include "client/projects/takeaway_choice.h"
#include "client/projects/takeaways_page.h"
#include "client/projects/weekly_summaries.h"

#endif  // VELTO_CLIENT_PROJECTS_PROJECT_OPERATIONS_H_
