/*
 * Gives shader property names integer ids, stores global values under those ids, and compiles
 * shader variants when they are first asked for. Program looks up a pass and keyword mask among
 * the variants of the current GL context; on a miss it prepares both sources, compiles, links and
 * records the active uniforms under the same ids that the globals use. Failed variants are kept
 * too, so a broken shader is logged once per context and not at every request.
 */
#include "engine/render/Shader.h"

#include <deque>
#include <unordered_map>

#include "engine/core/Log.h"
#include "engine/render/Gl.h"
#include "engine/render/RenderTargetId.h"
#include "engine/render/Texture.h"

namespace engine {

namespace {

// An id is the name's index in names: with two names known, the next new one gets id 2. Names are
// not removed, so an id holds for the whole run.
struct PropertyNames {
  std::unordered_map<std::string, int> ids;
  std::deque<std::string> names;  // stable references
};
PropertyNames& Names() {
  static PropertyNames n;
  return n;
}

// The arrays are indexed by property id and may have gaps. The has flags tell an unset slot from
// one set to zero or identity.
struct Globals {
  uint64_t version = 1;
  std::vector<Vector4> vectors;
  std::vector<bool> hasVector;
  std::vector<Matrix4x4> matrices;
  std::vector<bool> hasMatrix;
  std::vector<Ref<Texture>> textures;
};
Globals& G() {
  static Globals g;
  return g;
}
// With an empty array, id 5 makes six slots, the first five holding fill. The id must not be
// negative: -1 would wrap to a size of 0 and empty the array, so the setters return before calling
// this.
template <class T>
void Grow(std::vector<T>& v, int id, T fill) {
  if (static_cast<size_t>(id) >= v.size()) v.resize(static_cast<size_t>(id) + 1, fill);
}

unsigned Compile(GLenum type, const std::string& src, const std::string& what) {
  unsigned s = glCreateShader(type);
  const char* text = src.c_str();
  glShaderSource(s, 1, &text, nullptr);
  glCompileShader(s);
  GLint ok = 0;
  glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
  if (!ok) {
    char log[2048] = {};
    glGetShaderInfoLog(s, sizeof(log), nullptr, log);
    LogError("shader " + what + (type == GL_VERTEX_SHADER ? " (vertex)" : " (fragment)") + ": " + log);
    glDeleteShader(s);
    return 0;
  }
  return s;
}

}  // namespace

int Shader::PropertyToId(std::string_view name) {
  PropertyNames& n = Names();
  auto it = n.ids.find(std::string(name));
  if (it != n.ids.end()) return it->second;
  int id = static_cast<int>(n.names.size());
  n.names.emplace_back(name);
  n.ids.emplace(std::string(name), id);
  return id;
}

const std::string& Shader::PropertyName(int id) {
  static const std::string none;
  PropertyNames& n = Names();
  return id >= 0 && static_cast<size_t>(id) < n.names.size() ? n.names[static_cast<size_t>(id)] : none;
}

void Shader::SetGlobalVector(int id, Vector4 v) {
  if (id < 0) return;
  Grow(G().vectors, id, Vector4());
  Grow(G().hasVector, id, false);
  ++G().version;
  G().vectors[static_cast<size_t>(id)] = v;
  G().hasVector[static_cast<size_t>(id)] = true;
}

void Shader::SetGlobalMatrix(int id, const Matrix4x4& m) {
  if (id < 0) return;
  Grow(G().matrices, id, Matrix4x4::Identity());
  Grow(G().hasMatrix, id, false);
  ++G().version;
  G().matrices[static_cast<size_t>(id)] = m;
  G().hasMatrix[static_cast<size_t>(id)] = true;
}

void Shader::SetGlobalTexture(int id, Texture* texture) {
  if (id < 0) return;
  Grow(G().textures, id, Ref<Texture>());
  ++G().version;
  G().textures[static_cast<size_t>(id)].Reset(texture);
}

uint64_t Shader::GlobalsVersion() { return G().version; }

bool Shader::GlobalVector(int id, Vector4& out) {
  auto i = static_cast<size_t>(id);
  if (id < 0 || i >= G().hasVector.size() || !G().hasVector[i]) return false;
  out = G().vectors[i];
  return true;
}

// The pointer leads into a growing array, so use it before the next SetGlobalMatrix, which may
// move the storage.
const Matrix4x4* Shader::GlobalMatrix(int id) {
  auto i = static_cast<size_t>(id);
  if (id < 0 || i >= G().hasMatrix.size() || !G().hasMatrix[i]) return nullptr;
  return &G().matrices[i];
}

Texture* Shader::GlobalTexture(int id) {
  auto i = static_cast<size_t>(id);
  return id >= 0 && i < G().textures.size() ? G().textures[i].Get() : nullptr;
}

std::string Shader::PrepareSource(std::string_view source, const std::vector<std::string>& defines, bool es) {
  std::string_view body = source;
  constexpr std::string_view kDesktop = "#version 330 core";
  size_t at = body.find(kDesktop);
  // GLSL wants #version ahead of everything but comments and blanks, so the source's own line,
  // with whatever precedes it, gives way to the header built below.
  if (at != std::string_view::npos) body = body.substr(at + kDesktop.size());
  std::string out = es ? "#version 300 es\nprecision highp float;\nprecision highp int;\n" : "#version 330 core\n";
  for (const std::string& d : defines) out += "#define " + d + " 1\n";
  out += "#line 1\n";
  out += body;
  return out;
}

void RenderTargetHandle::Init(std::string_view shaderProperty) { id = Shader::PropertyToId(shaderProperty); }

Shader::Shader(ShaderSource source) : source_(std::move(source)) {
  for (const ShaderProperty& p : source_.properties) propertyIds_.push_back(PropertyToId(p.name));
  for (const ShaderPass& p : source_.passes) passTags_.push_back(PropertyToId(p.name));
  // Each keyword owns one bit of a 32-bit mask. A keyword past the 32nd is dropped, and KeywordBit
  // answers -1 for it.
  if (source_.keywords.size() > 32) source_.keywords.resize(32);
}

Shader::~Shader() {
  // After a context change the old ids mean nothing, and deleting them could hit programs of the
  // new context.
  if (epoch_ != gl::Epoch()) return;
  for (auto& v : variants_)
    if (v->program.id) glDeleteProgram(v->program.id);
}

const ShaderProperty* Shader::FindProperty(int id) const {
  for (size_t i = 0; i < propertyIds_.size(); ++i)
    if (propertyIds_[i] == id) return &source_.properties[i];
  return nullptr;
}

int Shader::KeywordBit(std::string_view keyword) const {
  for (size_t i = 0; i < source_.keywords.size(); ++i)
    if (source_.keywords[i] == keyword) return static_cast<int>(i);
  return -1;
}

ShaderProgram* Shader::Program(int pass, uint32_t mask) {
  if (pass < 0 || pass >= PassCount()) return nullptr;
  if (epoch_ != gl::Epoch()) {
    variants_.clear();  // programs of a context that is gone
    epoch_ = gl::Epoch();
  }
  for (auto& v : variants_) {
    if (v->pass == pass && v->mask == mask) return v->program.failed ? nullptr : &v->program;
  }
  auto variant = std::make_unique<Variant>();
  variant->pass = pass;
  variant->mask = mask;
  ShaderProgram& prog = variant->program;
  const ShaderPass& p = Pass(pass);
  std::vector<std::string> defines = p.defines;
  // Bit i stands for keyword i: mask 5 (bits 0 and 2) defines the first and third keywords, after
  // the pass's own defines.
  for (size_t i = 0; i < source_.keywords.size(); ++i)
    if (mask & (1u << i)) defines.push_back(source_.keywords[i]);
  bool es = gl::IsEs();
  std::string what = "'" + source_.name + "' pass " + std::to_string(pass);
  unsigned vs = Compile(GL_VERTEX_SHADER, PrepareSource(p.vertex, defines, es), what);
  unsigned fs = vs ? Compile(GL_FRAGMENT_SHADER, PrepareSource(p.fragment, defines, es), what) : 0;
  if (vs && fs) {
    prog.id = glCreateProgram();
    glAttachShader(prog.id, vs);
    glAttachShader(prog.id, fs);
    glLinkProgram(prog.id);
    GLint ok = 0;
    glGetProgramiv(prog.id, GL_LINK_STATUS, &ok);
    if (!ok) {
      char log[2048] = {};
      glGetProgramInfoLog(prog.id, sizeof(log), nullptr, log);
      LogError("shader " + what + " link: " + log);
      glDeleteProgram(prog.id);
      prog.id = 0;
    }
  }
  // Shaders attached to a linked program are only marked here; GL frees them when the program is
  // deleted.
  if (vs) glDeleteShader(vs);
  if (fs) glDeleteShader(fs);
  prog.failed = prog.id == 0;
  if (!prog.failed) {
    GLint count = 0;
    glGetProgramiv(prog.id, GL_ACTIVE_UNIFORMS, &count);
    GLint previous = 0;  // binders keep track of the current program: leave it as it was
    glGetIntegerv(GL_CURRENT_PROGRAM, &previous);
    // glUniform1i writes to the program in use, so this one must be current while sampler units
    // are set.
    glUseProgram(prog.id);
    int unit = 0;
    for (GLint i = 0; i < count; ++i) {
      char name[128] = {};
      GLint size = 0;
      GLenum type = 0;
      glGetActiveUniform(prog.id, static_cast<GLuint>(i), sizeof(name), nullptr, &size, &type, name);
      ShaderProgram::Uniform u;
      u.location = glGetUniformLocation(prog.id, name);
      if (u.location < 0) continue;  // uniform blocks and built-ins
      // GL reports an array under the name of its first element, such as "name[0]", so that is the
      // name the id stands for.
      u.propertyId = PropertyToId(name);
      u.type = type;
      u.declared = FindProperty(u.propertyId) != nullptr;
      if (type == GL_SAMPLER_2D || type == GL_SAMPLER_2D_SHADOW) {
        // Units are fixed once per program, in the order GL lists the samplers: the first gets 0,
        // the second 1.
        u.unit = unit++;
        glUniform1i(u.location, u.unit);
      }
      prog.uniforms.push_back(u);
    }
    glUseProgram(static_cast<GLuint>(previous));
  }
  // Only the owning pointer moves, so prog and the addresses handed out earlier stay good until a
  // context change clears the list or the shader is destroyed.
  variants_.push_back(std::move(variant));
  return prog.failed ? nullptr : &prog;
}

}  // namespace engine
