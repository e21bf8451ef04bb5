/*
 * Builds a navmesh of the lot with Recast and drives the cars over it with a Detour crowd. An
 * enabled NavAgent takes a crowd slot as soon as a crowd exists, and agents_ leads from the slot
 * index back to it. In each step the crowd moves its circles first; then every agent tries to
 * bring its car along through moveBody, and where that is refused the circle is pulled back to the
 * car. The destination is kept in the agent, so it can be set before joining and outlasts leaving
 * the crowd.
 */
#include "lot/LotNavigation.h"

#include <DetourCommon.h>
#include <DetourCrowd.h>
#include <DetourNavMesh.h>
#include <DetourNavMeshBuilder.h>
#include <DetourNavMeshQuery.h>
#include <Recast.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <limits>

#include "engine/Log.h"
#include "engine/Scene.h"
#include "engine/Time.h"

namespace cs {

namespace {

// Bit 0 is the lane's, and zones take bits 1 to kMaxZones. Polygon flags are 16 bits wide and the
// crowd has 16 filters, so kMaxZones must not go above 15.
constexpr unsigned short kWalkFlag = 1;
// Half-sizes of the box searched around a point: 3 to each side and 4 up and down.
const float kExtents[3] = {3.0f, 4.0f, 3.0f};

// Recast's scratch structures, freed however the build ends.
struct RecastScratch {
    rcHeightfield* solid = rcAllocHeightfield();
    rcCompactHeightfield* chf = rcAllocCompactHeightfield();
    rcContourSet* cset = rcAllocContourSet();
    rcPolyMesh* pmesh = rcAllocPolyMesh();
    rcPolyMeshDetail* dmesh = rcAllocPolyMeshDetail();
    ~RecastScratch() {
        rcFreeHeightField(solid);
        rcFreeCompactHeightfield(chf);
        rcFreeContourSet(cset);
        rcFreePolyMesh(pmesh);
        rcFreePolyMeshDetail(dmesh);
    }
};

float yawTowards(const glm::vec3& dir) {
    // x goes before z so that zero faces +Z: a direction of (1, 0, 0) gives 90 degrees.
    return glm::degrees(std::atan2(dir.x, dir.z));
}

// Brings a difference of two headings to the short way round: 350 becomes -10, so a car turns 10
// degrees back and not almost a full circle.
float wrapDegrees(float a) {
    while (a > 180.0f) a -= 360.0f;
    while (a < -180.0f) a += 360.0f;
    return a;
}

}  // namespace

// ---- LotNavMesh ----

LotNavMesh::LotNavMesh() = default;
LotNavMesh::~LotNavMesh() {
    release();
}

void LotNavMesh::release() {
    // The query refers to the mesh, so it goes first. Clearing the pointers lets build() and the
    // destructor call this again without freeing twice.
    dtFreeNavMeshQuery(query_);
    dtFreeNavMesh(mesh_);
    query_ = nullptr;
    mesh_ = nullptr;
    polys_ = 0;
}

bool LotNavMesh::build(const std::vector<LotRect>& walkable, const std::vector<LotObstacle>& obstacles,
                       const std::vector<NavZone>& zones, const NavBuildSettings& s) {
    const auto t0 = std::chrono::steady_clock::now();
    // The old mesh goes before anything is checked, so a failed build leaves no mesh and nearest()
    // answers false, rather than leaving the previous lot in use.
    release();
    settings_ = s;
    if (walkable.empty()) return false;

    std::vector<float> verts;
    std::vector<int> tris;
    // x and z start inside out so the first rectangle sets them. The height range is fixed, as the
    // ground is laid flat at y = 0.
    float bmin[3] = {std::numeric_limits<float>::max(), -1.0f, std::numeric_limits<float>::max()};
    float bmax[3] = {std::numeric_limits<float>::lowest(), 3.0f, std::numeric_limits<float>::lowest()};
    for (const LotRect& r : walkable) {
        // Indices continue after the earlier rectangles: the second has base 4 and the triangles
        // 4, 5, 6 and 4, 6, 7.
        const int base = static_cast<int>(verts.size() / 3);
        // Counter-clockwise seen from above, so the faces point up.
        const float q[12] = {r.minX, 0, r.minZ, r.minX, 0, r.maxZ, r.maxX, 0, r.maxZ, r.maxX, 0, r.minZ};
        verts.insert(verts.end(), q, q + 12);
        const int t[6] = {base, base + 1, base + 2, base, base + 2, base + 3};
        tris.insert(tris.end(), t, t + 6);
        bmin[0] = std::min(bmin[0], r.minX);
        bmin[2] = std::min(bmin[2], r.minZ);
        bmax[0] = std::max(bmax[0], r.maxX);
        bmax[2] = std::max(bmax[2], r.maxZ);
    }
    // The margin puts the lot's outer edge inside the grid, with empty cells around it, instead of
    // on the grid's border.
    bmin[0] -= 1.0f;
    bmin[2] -= 1.0f;
    bmax[0] += 1.0f;
    bmax[2] += 1.0f;

    rcConfig cfg{};
    cfg.cs = s.cellSize;
    cfg.ch = s.cellHeight;
    cfg.walkableSlopeAngle = 45.0f;
    // Recast wants whole cells. Height and radius round up and climb rounds down, so rounding
    // never lets an agent through a tighter place: a radius of 1.0 with cells of 0.3 becomes 4
    // cells, or 1.2.
    cfg.walkableHeight = static_cast<int>(std::ceil(s.agentHeight / s.cellHeight));
    cfg.walkableClimb = static_cast<int>(std::floor(s.agentClimb / s.cellHeight));
    cfg.walkableRadius = static_cast<int>(std::ceil(s.agentRadius / s.cellSize));
    cfg.maxEdgeLen = static_cast<int>(12.0f / s.cellSize);
    cfg.maxSimplificationError = 1.3f;
    // Both areas count cells. An isolated region under 64 cells is dropped, and one under 400 is
    // merged into a neighbour where possible, though not into one with another area id, so a bay
    // does not melt into its lane.
    cfg.minRegionArea = 8 * 8;
    cfg.mergeRegionArea = 20 * 20;
    cfg.maxVertsPerPoly = 6;
    cfg.detailSampleDist = s.cellSize * 6.0f;
    cfg.detailSampleMaxError = s.cellHeight;
    rcVcopy(cfg.bmin, bmin);
    rcVcopy(cfg.bmax, bmax);
    rcCalcGridSize(cfg.bmin, cfg.bmax, cfg.cs, &cfg.width, &cfg.height);

    rcContext ctx(false);
    RecastScratch w;
    const int nv = static_cast<int>(verts.size() / 3), nt = static_cast<int>(tris.size() / 3);
    // Starts as the null area, because rcMarkWalkableTriangles writes only the triangles flat
    // enough to walk on.
    std::vector<unsigned char> areas(static_cast<size_t>(nt), 0);
    if (!rcCreateHeightfield(&ctx, *w.solid, cfg.width, cfg.height, cfg.bmin, cfg.bmax, cfg.cs, cfg.ch))
        return false;
    rcMarkWalkableTriangles(&ctx, cfg.walkableSlopeAngle, verts.data(), nv, tris.data(), nt, areas.data());
    if (!rcRasterizeTriangles(&ctx, verts.data(), nv, tris.data(), areas.data(), nt, *w.solid,
                              cfg.walkableClimb))
        return false;
    rcFilterLowHangingWalkableObstacles(&ctx, cfg.walkableClimb, *w.solid);
    rcFilterLedgeSpans(&ctx, cfg.walkableHeight, cfg.walkableClimb, *w.solid);
    rcFilterWalkableLowHeightSpans(&ctx, cfg.walkableHeight, *w.solid);
    if (!rcBuildCompactHeightfield(&ctx, cfg.walkableHeight, cfg.walkableClimb, *w.solid, *w.chf))
        return false;
    // Zones take their own area ids, so regions (and polygons) end where a bay meets its lane.
    for (const NavZone& z : zones) {
        // A zone with an id out of range is passed over, and its ground stays ordinary lane, open
        // to every agent.
        if (z.zone < 1 || z.zone > kMaxZones) continue;
        const float zmin[3] = {z.rect.minX, -1.0f, z.rect.minZ};
        const float zmax[3] = {z.rect.maxX, 1.0f, z.rect.maxZ};
        rcMarkBoxArea(&ctx, zmin, zmax, static_cast<unsigned char>(z.zone), *w.chf);
    }
    // Obstacles after the zones, and before the erosion, so the erosion keeps the agents' radius off them as
    // well as off the edges.
    for (const LotObstacle& o : obstacles) {
        const float omin[3] = {o.rect.minX, -1.0f, o.rect.minZ};
        // The box starts below the ground and reaches at least 0.5 above it, so an obstacle given
        // no height still covers the ground cells after rounding.
        const float omax[3] = {o.rect.maxX, std::max(o.height, 0.5f), o.rect.maxZ};
        rcMarkBoxArea(&ctx, omin, omax, RC_NULL_AREA, *w.chf);
    }
    // From here the mesh shows where an agent's centre may be, not its edge. Erosion works inwards
    // from unwalkable cells and not from zone borders, so a bay stays joined to its lane.
    if (!rcErodeWalkableArea(&ctx, cfg.walkableRadius, *w.chf)) return false;
    if (!rcBuildDistanceField(&ctx, *w.chf)) return false;
    if (!rcBuildRegions(&ctx, *w.chf, 0, cfg.minRegionArea, cfg.mergeRegionArea)) return false;
    if (!rcBuildContours(&ctx, *w.chf, cfg.maxSimplificationError, cfg.maxEdgeLen, *w.cset)) return false;
    if (!rcBuildPolyMesh(&ctx, *w.cset, cfg.maxVertsPerPoly, *w.pmesh)) return false;
    if (!rcBuildPolyMeshDetail(&ctx, *w.pmesh, *w.chf, cfg.detailSampleDist, cfg.detailSampleMaxError,
                               *w.dmesh))
        return false;
    // Ground narrower than twice the agent's radius is eroded away entirely, and a lot with
    // nothing left counts as a failure.
    if (w.pmesh->npolys == 0) return false;
    // Walkable polygons need a non-zero flag or the default query filter skips them: lanes carry
    // bit 0, zone k bit k.
    for (int i = 0; i < w.pmesh->npolys; ++i) {
        const unsigned char area = w.pmesh->areas[i];
        // Zone 3 gets 1 << 3 = 8, a lane gets 1. The crowd filters set up in
        // LotNavigation::build() rely on this same numbering.
        w.pmesh->flags[i] =
            (area >= 1 && area <= kMaxZones) ? static_cast<unsigned short>(1u << area) : kWalkFlag;
        // The zone now lives in the flags, so all ground can share one area and with it one path
        // cost.
        w.pmesh->areas[i] = 0;
    }

    dtNavMeshCreateParams p{};
    p.verts = w.pmesh->verts;
    p.vertCount = w.pmesh->nverts;
    p.polys = w.pmesh->polys;
    p.polyAreas = w.pmesh->areas;
    p.polyFlags = w.pmesh->flags;
    p.polyCount = w.pmesh->npolys;
    p.nvp = w.pmesh->nvp;
    p.detailMeshes = w.dmesh->meshes;
    p.detailVerts = w.dmesh->verts;
    p.detailVertsCount = w.dmesh->nverts;
    p.detailTris = w.dmesh->tris;
    p.detailTriCount = w.dmesh->ntris;
    // These three are in world units, unlike the cell counts in cfg.
    p.walkableHeight = s.agentHeight;
    p.walkableRadius = s.agentRadius;
    p.walkableClimb = s.agentClimb;
    rcVcopy(p.bmin, w.pmesh->bmin);
    rcVcopy(p.bmax, w.pmesh->bmax);
    p.cs = cfg.cs;
    p.ch = cfg.ch;
    p.buildBvTree = true;
    unsigned char* data = nullptr;
    int dataSize = 0;
    if (!dtCreateNavMeshData(&p, &data, &dataSize)) return false;
    mesh_ = dtAllocNavMesh();
    // DT_TILE_FREE_DATA hands the buffer to the mesh, which frees it along with the tile, so it
    // must not be freed here after a successful init.
    if (!mesh_ || dtStatusFailed(mesh_->init(data, dataSize, DT_TILE_FREE_DATA))) {
        if (!mesh_) dtFree(data);
        release();
        return false;
    }
    query_ = dtAllocNavMeshQuery();
    if (!query_ || dtStatusFailed(query_->init(mesh_, 2048))) {
        release();
        return false;
    }
    polys_ = w.pmesh->npolys;
    buildMs_ = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
    return true;
}

bool LotNavMesh::nearest(const glm::vec3& p, glm::vec3* onMesh, unsigned int* polyRef) const {
    if (!query_) return false;
    dtQueryFilter filter;
    dtPolyRef ref = 0;
    float out[3];
    const float in[3] = {p.x, p.y, p.z};
    // The search can succeed and still find no polygon in the box, which shows only as a zero ref.
    // The plain filter takes bays as well as lanes.
    if (dtStatusFailed(query_->findNearestPoly(in, kExtents, &filter, &ref, out)) || !ref) return false;
    if (onMesh) *onMesh = {out[0], out[1], out[2]};
    if (polyRef) *polyRef = ref;
    return true;
}

// Snaps both ends to the mesh, finds the chain of polygons between them and pulls it tight into
// corner points. Every failure gives an empty list. The plain filter is used here, so the path may
// cross any bay, unlike the route of a crowd agent with a zone.
std::vector<glm::vec3> LotNavMesh::findPath(const glm::vec3& a, const glm::vec3& b) const {
    std::vector<glm::vec3> out;
    glm::vec3 sa, sb;
    dtPolyRef ra = 0, rb = 0;
    if (!nearest(a, &sa, &ra) || !nearest(b, &sb, &rb)) return out;
    dtQueryFilter filter;
    dtPolyRef polys[256];
    int npolys = 0;
    const float pa[3] = {sa.x, sa.y, sa.z}, pb[3] = {sb.x, sb.y, sb.z};
    // At most 256 polygons fit. A longer route is cut off, does not end in b's polygon and so
    // counts as no path below.
    if (dtStatusFailed(query_->findPath(ra, rb, pa, pb, &filter, polys, &npolys, 256)) || npolys == 0)
        return out;
    float straight[256 * 3];
    int n = 0;
    float end[3] = {pb[0], pb[1], pb[2]};
    // A partial path ends at the closest reachable point, which is not b: report no path then.
    if (polys[npolys - 1] != rb) return out;
    query_->findStraightPath(pa, end, polys, npolys, straight, nullptr, nullptr, &n, 256);
    for (int i = 0; i < n; ++i) out.push_back({straight[i * 3], straight[i * 3 + 1], straight[i * 3 + 2]});
    return out;
}

// ---- LotNavigation ----

LotNavigation::LotNavigation() : navMesh_(std::make_unique<LotNavMesh>()) {}

LotNavigation::~LotNavigation() {
    // An agent may outlive the crowd; with index -1 its later calls return before they touch freed
    // memory.
    for (NavAgent* a : agents_)
        if (a) a->index_ = -1;
    dtFreeCrowd(crowd_);
}

void LotNavigation::Awake() {
    if (!instance) instance = this;
}

bool LotNavigation::build(const std::vector<LotRect>& walkable, const std::vector<LotObstacle>& obstacles,
                          const std::vector<NavZone>& zones) {
    // Slots are given up before the crowd that owns them, and the crowd goes before the mesh it
    // refers to. If the build then fails, crowd_ stays null, and the agents' methods and step() do
    // nothing.
    for (NavAgent* a : agents_)
        if (a) a->index_ = -1;
    agents_.assign(kMaxAgents, nullptr);
    dtFreeCrowd(crowd_);
    crowd_ = nullptr;
    if (!navMesh_->build(walkable, obstacles, zones)) {
        Debug::LogError("[Lot] navmesh build failed: the cars cannot drive on this lot");
        return false;
    }
    crowd_ = dtAllocCrowd();
    // 1.5 is the largest agent radius the crowd is laid out for, which also sizes its search for
    // the ground under an agent.
    if (!crowd_->init(kMaxAgents, 1.5f, navMesh_->mesh())) {
        dtFreeCrowd(crowd_);
        crowd_ = nullptr;
        return false;
    }
    // Starts from the settings in slot 0 and stores the changed copy in slot 3, the one join()
    // picks with obstacleAvoidanceType.
    dtObstacleAvoidanceParams params = *crowd_->getObstacleAvoidanceParams(0);
    params.velBias = 0.5f;
    params.adaptiveDivs = 7;
    params.adaptiveRings = 2;
    params.adaptiveDepth = 3;
    crowd_->setObstacleAvoidanceParams(3, &params);
    // Filter k opens the lanes and bay k only: for k = 2 the flags are 1 | 4 = 5, so a path cannot
    // cut through a neighbour's bay. Filter 0 keeps its default and accepts all ground.
    for (int k = 1; k <= kMaxZones; ++k)
        crowd_->getEditableFilter(k)->setIncludeFlags(static_cast<unsigned short>(kWalkFlag | (1u << k)));
    // Agents that already wanted to drive (enabled before the build) join now.
    for (NavAgent* a : FindObjectsOfType<NavAgent>())
        if (a->isActiveAndEnabled()) a->join();
    return true;
}

int LotNavigation::activeAgents() const {
    return static_cast<int>(
        std::count_if(agents_.begin(), agents_.end(), [](NavAgent* a) { return a != nullptr; }));
}

void LotNavigation::Update() {
    if (Time::deltaTime > 0.0f) step(Time::deltaTime);
}

void LotNavigation::step(float dt) {
    if (!crowd_ || dt <= 0.0f) return;
    // The whole crowd is steered before the first car moves. The cars then follow in slot order,
    // so a later one meets the earlier ones at their new places.
    crowd_->update(dt, nullptr);
    for (NavAgent* a : agents_)
        if (a) a->applyPose(dt);
}

// A held agent keeps the place of its car: neither its own steering nor the crowd's push moves it.
void LotNavigation::holdAgent(NavAgent* a) {
    dtCrowdAgent* ag = crowd_->getEditableAgent(a->index_);
    if (!ag) return;
    const glm::vec3 p = a->transform()->position();
    // The height comes from the crowd, since the car's own y need not match the mesh.
    const float pos[3] = {p.x, ag->npos[1], p.z};
    dtVcopy(ag->npos, pos);
    ag->vel[0] = ag->vel[2] = 0.0f;
    ag->dvel[0] = ag->dvel[2] = 0.0f;
    // The path corridor must move along with the position, or the next update would steer from
    // where the circle had been pushed.
    ag->corridor.movePosition(pos, navMesh_->query(), crowd_->getFilter(ag->params.queryFilterType));
}

// ---- NavAgent ----

std::vector<Ref<NavAgent>>& NavAgent::all() {
    static std::vector<Ref<NavAgent>> list;
    return list;
}

void NavAgent::Awake() {
    all().emplace_back(this);
    if (LotNavigation* nav = LotNavigation::instance.get()) nav->bodiesFrame_ = -1;
}

void NavAgent::OnEnable() {
    join();
}
void NavAgent::OnDisable() {
    leave();
}
void NavAgent::OnDestroy() {
    leave();
}

// Called when the agent is enabled and again by LotNavigation::build(), so whichever comes last
// does the work. An agent that already has a slot, or finds no crowd yet, returns without change.
void NavAgent::join() {
    LotNavigation* nav = LotNavigation::instance.get();
    if (index_ >= 0 || !nav || !nav->crowd_) return;
    glm::vec3 p = transform()->position();
    glm::vec3 onMesh;
    if (!nav->navMesh_->nearest(p, &onMesh)) {
        Debug::LogWarning("[Lot] " + name() + " is off the navmesh and cannot drive");
        return;
    }
    dtCrowdAgentParams ap{};
    ap.radius = radius;
    ap.height = 1.5f;
    ap.maxAcceleration = acceleration;
    // A car not yet allowed to move still takes its slot, so the others steer round it;
    // setMayMove() raises the speed later.
    ap.maxSpeed = mayMove_ ? speed : 0.0f;
    // Ranges in metres, not radii: a wider car circle must not widen every neighbour search.
    ap.collisionQueryRange = 10.5f;
    ap.pathOptimizationRange = 31.5f;
    ap.separationWeight = 1.5f;
    ap.updateFlags = DT_CROWD_ANTICIPATE_TURNS | DT_CROWD_OPTIMIZE_VIS | DT_CROWD_OPTIMIZE_TOPO |
                     DT_CROWD_OBSTACLE_AVOIDANCE | DT_CROWD_SEPARATION;
    ap.obstacleAvoidanceType = 3;
    // A zone out of range falls back to filter 0.
    ap.queryFilterType = static_cast<unsigned char>(zone >= 1 && zone <= kMaxZones ? zone : 0);
    const float pos[3] = {onMesh.x, onMesh.y, onMesh.z};
    const int idx = nav->crowd_->addAgent(pos, &ap);
    // addAgent can hand back an agent that failed to find its polygon; treat that as no agent.
    const dtCrowdAgent* ag = idx >= 0 ? nav->crowd_->getAgent(idx) : nullptr;
    if (!ag || ag->state == DT_CROWDAGENT_STATE_INVALID) {
        if (idx >= 0) nav->crowd_->removeAgent(idx);
        Debug::LogWarning("[Lot] no crowd place for " + name());
        return;
    }
    index_ = idx;
    nav->agents_[static_cast<size_t>(idx)] = this;
    // Picks up a destination that was set while the agent had no slot.
    if (hasDestination_) requestTarget();
}

// Runs on disable and again on destroy; the second call finds index -1 and changes nothing. The
// destination stays, so a later join() takes the drive up again.
void NavAgent::leave() {
    LotNavigation* nav = LotNavigation::instance.get();
    if (index_ >= 0 && nav && nav->crowd_) {
        nav->crowd_->removeAgent(index_);
        nav->agents_[static_cast<size_t>(index_)] = nullptr;
    }
    index_ = -1;
    targetValid_ = false;
}

// Changes only the top speed. The target remains with the crowd, so a released car goes on to the
// same place without a new request.
void NavAgent::setMayMove(bool mayMove) {
    mayMove_ = mayMove;
    LotNavigation* nav = LotNavigation::instance.get();
    if (index_ < 0 || !nav || !nav->crowd_) return;
    dtCrowdAgentParams ap = nav->crowd_->getAgent(index_)->params;
    ap.maxSpeed = mayMove ? speed : 0.0f;
    nav->crowd_->updateAgentParameters(index_, &ap);
}

void NavAgent::setZone(int z) {
    zone = z;
    LotNavigation* nav = LotNavigation::instance.get();
    if (index_ < 0 || !nav || !nav->crowd_) return;
    dtCrowdAgentParams ap = nav->crowd_->getAgent(index_)->params;
    ap.queryFilterType = static_cast<unsigned char>(zone >= 1 && zone <= kMaxZones ? zone : 0);
    nav->crowd_->updateAgentParameters(index_, &ap);
    // The path in use was found with the old filter, so the target is requested again to plan with
    // the new one.
    if (hasDestination_) requestTarget();
}

void NavAgent::SetDestination(const glm::vec3& p) {
    destination_ = p;
    hasDestination_ = true;
    // A via point left from an earlier order would otherwise be driven to first.
    hasVia_ = false;
    setDocking(false);
    requestTarget();
}

// Into its own bay nobody else may enter, so the last leg needs no avoidance: steering round the
// cars in the lane behind would only swing the nose into a neighbour's bay.
void NavAgent::setDocking(bool on) {
    docking_ = on;
    LotNavigation* nav = LotNavigation::instance.get();
    if (index_ < 0 || !nav || !nav->crowd_) return;
    dtCrowdAgentParams ap = nav->crowd_->getAgent(index_)->params;
    const unsigned char steer = DT_CROWD_OBSTACLE_AVOIDANCE | DT_CROWD_SEPARATION;
    // Only the two steering bits change; the turn and path flags keep their values.
    ap.updateFlags = static_cast<unsigned char>(on ? ap.updateFlags & ~steer : ap.updateFlags | steer);
    nav->crowd_->updateAgentParameters(index_, &ap);
}

// The crowd is sent to via first. applyPose() switches to the final point once the car is close
// enough.
void NavAgent::SetDestination(const glm::vec3& p, const glm::vec3& via) {
    destination_ = p;
    via_ = via;
    hasDestination_ = true;
    hasVia_ = true;
    setDocking(false);
    requestTarget();
}

void NavAgent::replan() {
    LotNavigation* nav = LotNavigation::instance.get();
    if (index_ < 0 || !nav || !nav->crowd_ || !hasDestination_) return;
    // Clears the crowd's target so the route is planned afresh. Only the current leg is asked for
    // again: a car still on its way to the via point keeps heading there.
    nav->crowd_->resetMoveTarget(index_);
    requestTarget();
}

void NavAgent::requestTarget() {
    LotNavigation* nav = LotNavigation::instance.get();
    // Cleared first, so each early return leaves the agent without a target and the remaining
    // distance infinite.
    targetValid_ = false;
    if (index_ < 0 || !nav || !nav->crowd_) return;
    glm::vec3 onMesh;
    dtPolyRef ref = 0;
    if (!nav->navMesh_->nearest(hasVia_ ? via_ : destination_, &onMesh, &ref)) return;
    const float pos[3] = {onMesh.x, onMesh.y, onMesh.z};
    targetValid_ = nav->crowd_->requestMoveTarget(index_, ref, pos);
    // Arrival is measured to the snapped point, because the crowd cannot reach one off the mesh.
    target_ = onMesh;
}

bool NavAgent::reachedEnd() const {
    // While a via point is pending, target_ is that point and not the bay, so being close to it is
    // no arrival.
    return inCrowd() && targetValid_ && !hasVia_ && remainingDistance() <= arriveDistance;
}

// Straight lines, not the length of the path: 5 to the via point and 6 from there to the bay give
// 11. Without a target the answer is infinite, so no comparison takes the car for arrived.
float NavAgent::remainingDistance() const {
    LotNavigation* nav = LotNavigation::instance.get();
    if (index_ < 0 || !targetValid_ || !nav || !nav->crowd_) return std::numeric_limits<float>::infinity();
    const dtCrowdAgent* ag = nav->crowd_->getAgent(index_);
    const float d = glm::length(glm::vec2(ag->npos[0] - target_.x, ag->npos[2] - target_.z));
    return hasVia_ ? d + glm::length(glm::vec2(destination_.x - via_.x, destination_.z - via_.z)) : d;
}

glm::vec3 NavAgent::velocity() const {
    LotNavigation* nav = LotNavigation::instance.get();
    if (index_ < 0 || !nav || !nav->crowd_) return glm::vec3(0.0f);
    const dtCrowdAgent* ag = nav->crowd_->getAgent(index_);
    return {ag->vel[0], ag->vel[1], ag->vel[2]};
}

bool NavAgent::onLot() const {
    // Height alone decides: a car at -5 or lower is out of play, and the search for a car ahead in
    // applyPose() skips it.
    return transform()->position().y > -5.0f;
}

float NavAgent::yaw() const {
    const glm::vec3 f = transform()->forward();
    return yawTowards(f);
}

// Makes the car follow its crowd circle for one step. It relies on step() calling it only for
// agents that hold a slot, so the crowd is used without a check. The early returns for held,
// yielding and lining-up cars also pass by the stuck timer at the end.
void NavAgent::applyPose(float dt) {
    LotNavigation* nav = LotNavigation::instance.get();
    if (hasVia_ && targetValid_) {
        const glm::vec3 p = transform()->position();
        if (glm::length(glm::vec2(p.x - target_.x, p.z - target_.z)) < 0.6f) {
            // hasVia_ must be off before the request, since requestTarget() chooses the leg by it.
            hasVia_ = false;
            setDocking(true);
            requestTarget();
        }
    }
    if (!mayMove_) {
        // Zero top speed is not enough, as the crowd may still push overlapping circles apart.
        nav->holdAgent(this);
        return;
    }
    const dtCrowdAgent* ag = nav->crowd_->getAgent(index_);
    Transform* t = transform();
    const glm::vec3 old = t->position();
    if (yieldLeft_ > 0.0f) {
        yieldLeft_ -= dt;
        // Backs off at 35 percent of full speed with the heading unchanged: at speed 5 that is
        // 1.75 a second, or 1.4 over the 0.8 seconds. If the way back is blocked the car just
        // waits the time out.
        const glm::vec3 back = old - t->forward() * (0.35f * speed * dt);
        nav->moveBody(this, {back.x, old.y, back.z}, yaw());
        nav->holdAgent(this);
        return;
    }
    const glm::vec3 want{ag->npos[0], old.y, ag->npos[2]};
    const float yaw0 = yaw();
    float turned = yaw0;
    const glm::vec3 v{ag->vel[0], 0.0f, ag->vel[2]};
    const glm::vec3 toBay = destination_ - old;
    // Within 0.5 of the spot the direction to it is too short to steer by and could swing the nose
    // round.
    const bool lineUp = docking_ && glm::length(glm::vec2(toBay.x, toBay.z)) > 0.5f;
    // A crawling circle's velocity points anywhere, so below 0.4 the car keeps its heading unless
    // it is lining up.
    if (glm::length(v) > 0.4f || lineUp) {
        const float target = lineUp ? yawTowards(toBay) : yawTowards(v);
        const float diff = wrapDegrees(target - yaw0);
        const float stepDeg = turnDegreesPerSecond * dt;
        // At 180 degrees a second and a step of 0.02 the limit is 3.6 degrees: a difference of 10
        // turns by 3.6, one of 2 lands on the target. From 170 to -170 the wrapped difference is
        // 20, so the car turns through 180.
        turned = std::abs(diff) <= stepDeg ? target : yaw0 + (diff > 0 ? stepDeg : -stepDeg);
        // Square to the bay first, then straight in.
        if (lineUp && std::abs(wrapDegrees(target - turned)) > 8.0f) {
            // More than 8 degrees off, the car turns where it stands and the circle is held there,
            // or it would drive into the bay without the car.
            nav->moveBody(this, old, turned);
            nav->holdAgent(this);
            return;
        }
    }
    // The whole move, else the drive without the turn, else the turn on the spot, else hold.
    if (!(nav->moveBody(this, want, turned) || nav->moveBody(this, want, yaw0) ||
          nav->moveBody(this, old, turned)))
        nav->holdAgent(this);
    // Two cars nose to nose can wait for each other for ever: the crowd sees circles and steers
    // them to a standstill, or the traffic rule holds them both. After a moment one gives way: it
    // backs off and lets the crowd try again. Of two that stand before each other the later agent
    // yields; a car stuck on its own tries the same after longer.
    const glm::vec3 now = t->position();
    const bool wantsToGo = hasDestination_ && targetValid_ && remainingDistance() > arriveDistance;
    // Progress means more than a quarter of a full-speed step: at speed 4 and dt 0.02 that is
    // 0.02. Only position counts, so a car that merely turns on the spot here is still waiting.
    if (!wantsToGo || glm::length(glm::vec2(now.x - old.x, now.z - old.z)) > 0.25f * speed * dt) {
        heldFor_ = 0.0f;
        return;
    }
    heldFor_ += dt;
    NavAgent* ahead = nullptr;
    float best = 4.5f;
    for (NavAgent* b : nav->bodies()) {
        if (b == this || !b->onLot()) continue;
        const glm::vec3 d = b->transform()->position() - now;
        const float dist = glm::length(glm::vec2(d.x, d.z));
        // Keeps the nearest car within 4.5 whose centre lies in the half-plane before the nose;
        // one exactly beside or behind does not count.
        if (dist < best && glm::dot(glm::vec2(d.x, d.z), glm::vec2(t->forward().x, t->forward().z)) > 0.0f)
            best = dist, ahead = b;
    }
    const bool mutual = ahead && ahead->heldFor_ > 0.5f && ahead->index_ >= 0;
    // Comparing the slots lets only one of the pair give way: of slots 2 and 5, the car in 5 backs
    // off after 1 second while 2 stays. The 3 second limit needs no car ahead, so it also frees a
    // car blocked by something else.
    if ((mutual && heldFor_ > 1.0f && index_ > ahead->index_) || heldFor_ > 3.0f) {
        yieldLeft_ = 0.8f;
        // Waiting starts from zero again, so after backing off the car gets a full try before it
        // yields once more.
        heldFor_ = 0.0f;
    }
}

}  // namespace cs
