// services/include/q7r_bx/services/generic_visitor.h - "Q7R.GenericVisitor":
// host function handles bound to metaclasses, and, for any object, the one
// its class's lookup picks (own class, nearest bound ancestor, else the
// default entry 0).
//
// Each stored entry holds a reference of its function handle of its own
// (entry 0 and the root class's entry, written by binding "Q7R.Object",
// hold one each); a replaced entry and every entry at the visitor's
// deletion give theirs back.
#pragma once

#include <q7r_bx/core/core.h>

#include <q7r/q7r.h>

#include <cstdint>

namespace Q7R {
namespace bx {

/// One entry: the function handle (or null) and the host class name under
/// which "fetch" announces the visited object (empty: the object's own).
struct VisitEntry {
    qvArray* handle = nullptr;
    vplx::PLXNameID name;
};

/// The state of one visitor: the dispatch table and the references of its
/// entries' handles.
class VisitorTable {
public:
    using Table = CooperativeVisitor::internal::DispatchTable<VisitEntry>;

    VisitorTable() = default;
    VisitorTable(const VisitorTable&) = delete;
    VisitorTable& operator=(const VisitorTable&) = delete;
    ~VisitorTable();

    /// Back to the one empty entry, giving back every handle.
    void reset();
    /// Binds `handle` (a reference the table takes over; null for none) to
    /// the metaclass named `metaclass`; raises "cannot find tag for NAME"
    /// (nothing stored, the handle given back) for a name the library does
    /// not know.
    void bind(const char* metaclass, HostObj handle);
    /// The entry the object's lookup picks.
    VisitEntry entryFor(const ReferenceCountingIntf& object) const;

    const Table& table() const noexcept { return table_; }

private:
    /// Stores `entry` under `info`, giving back the handle it replaces.
    void store(const CooperativeVisitor::internal::ClassInfo& info, const VisitEntry& entry);
    void releaseAll() noexcept;

    Table table_;
};

/// Class info of "Q7R.GenericVisitor".
class GenericVisitorWrapper : public ClassMetaData {
public:
    GenericVisitorWrapper();
    ~GenericVisitorWrapper() override;
    void initializeClass(vplx::PLXClass* cls, const vplx::PLXClient* client) override;
    void releaseInstance(void* unused, void* handle) override;
};

/// "bind" (this, Visitedtype, visitFunction): stores the function for the
/// named metaclass. Fewer than three inputs: nothing, silently.
class Bind_Wrapper : public vplx::factory::VplxMethod {
public:
    Bind_Wrapper();
    ~Bind_Wrapper() override;
    void invoke(const vplx::PLXClient* client, std::uint32_t* outputCount, vplx::Slot* outputs,
                std::uint32_t inputCount, vplx::Slot* inputs) override;
};

/// "fetch" (this, visitedObject) -> (function_handle, handle): the chosen
/// function and the object announced under the entry's class name. Fewer
/// than two inputs: nothing, silently.
class Fetch_Wrapper : public vplx::factory::VplxMethod {
public:
    Fetch_Wrapper();
    ~Fetch_Wrapper() override;
    void invoke(const vplx::PLXClient* client, std::uint32_t* outputCount, vplx::Slot* outputs,
                std::uint32_t inputCount, vplx::Slot* inputs) override;
};

/// Hands a new GenericVisitorWrapper to `package` (a global class without one).
void createGenericVisitorClassInfo(vplx::PLXPackage* package);

} // namespace bx
} // namespace Q7R
