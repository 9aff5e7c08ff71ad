// What the document's own files share and no one else may use: the record itself, writable.
#pragma once
#include "document/document.h"

Document& DOCUMENT_MUTABLE();
