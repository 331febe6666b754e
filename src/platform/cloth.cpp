#include "platform/cloth.h"

#include <BulletSoftBody/btSoftBody.h>
#include <BulletSoftBody/btSoftBodyHelpers.h>

#include <algorithm>
#include <cmath>

#include "platform/mesh.h"
#include "platform/render.h"

namespace eng {

REFLECT(Cloth, "Cloth") {
    REFLECT_FIELDS(columns, rows, width, height, mass, stiffness, damping, tearing, tearResistanceFactor);
}

namespace {

btVector3 Bt(const Vector3& v) { return {v.x, v.y, v.z}; }
Vector3 Eng(const btVector3& v) { return {v.x(), v.y(), v.z()}; }

// One set of world settings for every cloth (gravity and air): cloths do not meet bodies.
btSoftBodyWorldInfo& WorldInfo() {
    static btSoftBodyWorldInfo info = [] {
        btSoftBodyWorldInfo i;
        i.m_gravity.setValue(0, -9.81f, 0);
        i.air_density = 1.2f;
        i.water_density = 0;
        i.m_broadphase = nullptr;
        i.m_dispatcher = nullptr;
        return i;
    }();
    return info;
}

}  // namespace

// The soft body and the state of the grid's edges. Edge kinds of grid square q (its top-left
// point): the top edge h[q], the left edge v[q], the diagonal d[q] and the anti-diagonal a[q].
struct Cloth::Impl {
    std::unique_ptr<btSoftBody> body;
    int C = 0, R = 0;
    float lostY = 0.0f;  // world height below which a falling point is out of sight and stops
    std::vector<uint8_t> h, v, d, a;

    int index(const btSoftBody::Node* n) const { return static_cast<int>(n - &body->m_nodes[0]); }
    // Marks the grid edge between points i < j as cut.
    void Cut(int i, int j) {
        const int k = j - i;
        if (k == 1) h[static_cast<size_t>(i)] = 0;
        else if (k == C) v[static_cast<size_t>(i)] = 0;
        else if (k == C + 1) d[static_cast<size_t>(i)] = 0;
        else if (k == C - 1) a[static_cast<size_t>(i - 1)] = 0;
    }
    bool Intact(int q) const {
        const size_t s = static_cast<size_t>(q);
        return h[s] && h[s + static_cast<size_t>(C)] && v[s] && v[s + 1] && d[s] && a[s];
    }
    // Removes link `li` from the body (the last one takes its place).
    void RemoveLink(int li) {
        auto& links = body->m_links;
        int i = index(links[li].m_n[0]), j = index(links[li].m_n[1]);
        if (i > j) std::swap(i, j);
        Cut(i, j);
        links.swap(li, links.size() - 1);
        links.pop_back();
    }
};

Cloth::Cloth() : impl_(std::make_unique<Impl>()) {}
Cloth::~Cloth() = default;

void Cloth::Awake() {
    // The renderer and the mesh exist from the start, so the sheet shows before it simulates.
    MeshRenderer* renderer = GetComponent<MeshRenderer>();
    if (!renderer) renderer = gameObject()->AddComponent<MeshRenderer>();
    mesh_ = std::make_shared<Mesh>();
    mesh_->name = "Cloth";
    mesh_->dynamic = true;
    renderer->mesh = mesh_;
    Build();
}

void Cloth::OnEnable() {
    if (!impl_->body) Build();
    stillSteps_ = 0;
}

void Cloth::Build() {
    if (impl_->body || !gameObject()) return;
    const int C = std::max(2, columns), R = std::max(2, rows);
    impl_->C = C;
    impl_->R = R;
    const int n = C * R;
    std::vector<btVector3> pos(static_cast<size_t>(n));
    std::vector<btScalar> masses(static_cast<size_t>(n), 1.0f);
    Transform* t = transform();
    for (int iy = 0; iy < R; ++iy)
        for (int ix = 0; ix < C; ++ix) {
            const Vector3 local(-width * 0.5f + width * static_cast<float>(ix) / static_cast<float>(C - 1),
                                -height * static_cast<float>(iy) / static_cast<float>(R - 1), 0.0f);
            pos[static_cast<size_t>(iy * C + ix)] = Bt(t->TransformPoint(local));
        }
    impl_->lostY = pos[0].y() - 3.0f * std::max(height, 0.1f);
    auto body = std::make_unique<btSoftBody>(&WorldInfo(), n, pos.data(), masses.data());
    btSoftBody::Material* m = body->m_materials[0];
    m->m_kLST = std::clamp(stiffness, 0.05f, 1.0f);
    m->m_kAST = m->m_kLST;
    body->m_cfg.kDP = damping;
    body->m_cfg.piterations = 4;
    body->m_cfg.collisions = 0;
    const size_t squares = static_cast<size_t>((C - 1) * (R - 1));
    impl_->h.assign(static_cast<size_t>(n), 1);
    impl_->v.assign(static_cast<size_t>(n), 1);
    impl_->d.assign(static_cast<size_t>(n), 1);
    impl_->a.assign(static_cast<size_t>(n), 1);
    for (int iy = 0; iy < R; ++iy)
        for (int ix = 0; ix < C; ++ix) {
            const int i = iy * C + ix;
            if (ix + 1 < C) body->appendLink(i, i + 1);
            if (iy + 1 < R) body->appendLink(i, i + C);
            if (ix + 1 < C && iy + 1 < R) {
                body->appendLink(i, i + C + 1);
                body->appendLink(i + 1, i + C);
            }
        }
    // Edges that do not exist (past the right and bottom borders) never hold a square up.
    body->setTotalMass(std::max(0.01f, mass), false);
    for (int ix = 0; ix < C; ++ix) body->setMass(ix, 0);  // pinned along the top
    impl_->body = std::move(body);

    mesh_->vertices.assign(static_cast<size_t>(n), Vertex{});
    for (int iy = 0; iy < R; ++iy)
        for (int ix = 0; ix < C; ++ix) {
            Vertex& vx = mesh_->vertices[static_cast<size_t>(iy * C + ix)];
            vx.color = Color::white();
            vx.uv = {static_cast<float>(ix) / static_cast<float>(C - 1), 1.0f - static_cast<float>(iy) / static_cast<float>(R - 1)};
        }
    mesh_->indices.reserve(squares * 6);
    RefreshMesh(true);
}

void Cloth::Update() {
    float dt = Time::deltaTime;
    if (dt <= 0.0f || resting()) return;
    while (dt > 0.0f) {
        const float step = std::min(dt, kMaxStep);
        Step(step);
        dt -= step;
    }
}

void Cloth::Step(float dt) {
    btSoftBody* body = impl_->body.get();
    if (!body) return;
    body->predictMotion(dt);
    body->solveConstraints();
    body->integrateMotion();
    ++steps_;
    float fastest = 0.0f;
    for (int i = 0; i < body->m_nodes.size(); ++i) {
        btSoftBody::Node& node = body->m_nodes[i];
        if (node.m_im > 0 && node.m_x.y() < impl_->lostY) {
            // A torn-off piece that has fallen far below the sheet (under the road, out of
            // sight) stops there instead of falling for ever and keeping the sheet awake.
            body->setMass(i, 0);
            node.m_v.setZero();
        }
        fastest = std::max(fastest, node.m_v.length2());
    }
    stillSteps_ = fastest < kRestSpeed * kRestSpeed ? stillSteps_ + 1 : 0;
    bool cut = false;
    if (tearing) {
        const float limit = 1.0f + kTearStretch * std::max(0.0f, tearResistanceFactor);
        auto& links = body->m_links;
        for (int li = links.size() - 1; li >= 0; --li) {
            const btSoftBody::Link& l = links[li];
            const float len = (l.m_n[0]->m_x - l.m_n[1]->m_x).length();
            // At factor 0 any stretch breaks: the sheet comes apart under its own weight.
            if (len > l.m_rl * limit + (tearResistanceFactor <= 0.0f ? 1e-4f : 0.0f)) {
                impl_->RemoveLink(li);
                cut = true;
            }
        }
    }
    RefreshMesh(cut);
}

void Cloth::Hit(const Vector3& worldPoint, const Vector3& impulse, float radius) {
    if (!impl_->body) Build();
    btSoftBody* body = impl_->body.get();
    if (!body) return;
    stillSteps_ = 0;
    const btVector3 p = Bt(worldPoint);
    const float r2 = radius * radius;
    int near = 0;
    for (int i = 0; i < body->m_nodes.size(); ++i)
        if ((body->m_nodes[i].m_x - p).length2() <= r2) ++near;
    if (near > 0) {
        const btVector3 share = Bt(impulse) / static_cast<btScalar>(near);
        for (int i = 0; i < body->m_nodes.size(); ++i) {
            btSoftBody::Node& node = body->m_nodes[i];
            if ((node.m_x - p).length2() <= r2 && node.m_im > 0) node.m_v += share * node.m_im;
        }
    }
    auto& links = body->m_links;
    for (int li = links.size() - 1; li >= 0; --li) {
        const btVector3 mid = (links[li].m_n[0]->m_x + links[li].m_n[1]->m_x) * 0.5f;
        if ((mid - p).length2() <= r2) impl_->RemoveLink(li);
    }
    RefreshMesh(true);
}

void Cloth::RefreshMesh(bool indices) {
    const btSoftBody* body = impl_->body.get();
    if (!body || !mesh_) return;
    const int C = impl_->C, R = impl_->R;
    const Matrix4 toLocal = transform()->worldToLocalMatrix();  // once, not per point
    for (int i = 0; i < body->m_nodes.size(); ++i)
        mesh_->vertices[static_cast<size_t>(i)].position = toLocal.MultiplyPoint(Eng(body->m_nodes[i].m_x));
    // Normals from the neighbouring points (the sheet's face is its local -z side).
    for (int iy = 0; iy < R; ++iy)
        for (int ix = 0; ix < C; ++ix) {
            auto at = [&](int x, int y) {
                return mesh_->vertices[static_cast<size_t>(std::clamp(y, 0, R - 1) * C + std::clamp(x, 0, C - 1))].position;
            };
            const Vector3 across = at(ix + 1, iy) - at(ix - 1, iy);
            const Vector3 down = at(ix, iy + 1) - at(ix, iy - 1);
            Vector3 nrm = Vector3::Cross(across, down);
            const float len = nrm.magnitude();
            mesh_->vertices[static_cast<size_t>(iy * C + ix)].normal = len > 1e-6f ? nrm / len : Vector3(0, 0, -1);
        }
    if (indices) {
        mesh_->indices.clear();
        for (int iy = 0; iy + 1 < R; ++iy)
            for (int ix = 0; ix + 1 < C; ++ix) {
                const int q = iy * C + ix;
                if (!impl_->Intact(q)) continue;
                const uint32_t p00 = static_cast<uint32_t>(q), p10 = p00 + 1, p01 = p00 + static_cast<uint32_t>(C),
                               p11 = p01 + 1;
                mesh_->indices.insert(mesh_->indices.end(), {p00, p10, p01, p10, p11, p01});
            }
    }
    mesh_->MarkChanged();
}

float Cloth::OpenFraction(const Vector3& min, const Vector3& max) const {
    const btSoftBody* body = impl_->body.get();
    if (!body) return 0.0f;
    const int C = impl_->C, R = impl_->R;
    int inside = 0, open = 0;
    // Squares are judged where they hung when whole: a square that swung away opens its place.
    Transform* t = transform();
    for (int iy = 0; iy + 1 < R; ++iy)
        for (int ix = 0; ix + 1 < C; ++ix) {
            const Vector3 rest = t->TransformPoint(
                {-width * 0.5f + width * (static_cast<float>(ix) + 0.5f) / static_cast<float>(C - 1),
                 -height * (static_cast<float>(iy) + 0.5f) / static_cast<float>(R - 1), 0.0f});
            if (rest.x < min.x || rest.x > max.x || rest.y < min.y || rest.y > max.y) continue;
            ++inside;
            const int q = iy * C + ix;
            if (!impl_->Intact(q)) {
                ++open;
                continue;
            }
            const btVector3 c = (body->m_nodes[q].m_x + body->m_nodes[q + C + 1].m_x) * 0.5f;
            if (c.x() < min.x || c.x() > max.x || c.y() < min.y || c.y() > max.y) ++open;
        }
    return inside ? static_cast<float>(open) / static_cast<float>(inside) : 1.0f;
}

int Cloth::linkCount() const { return impl_->body ? impl_->body->m_links.size() : 0; }

int Cloth::intactSquares() const {
    if (!impl_->body) return 0;
    int n = 0;
    for (int iy = 0; iy + 1 < impl_->R; ++iy)
        for (int ix = 0; ix + 1 < impl_->C; ++ix) n += impl_->Intact(iy * impl_->C + ix);
    return n;
}

}  // namespace eng
