// Reference counting of toolkit objects: an object starts with one reference held by its creator;
// remember() adds one, forget() drops one and deletes the object when none is left.
#pragma once

namespace VSTGUI {

class CReferenceCounter {
 public:
  CReferenceCounter() : nbReference(1) {}
  virtual ~CReferenceCounter() {}

  virtual void remember() { nbReference++; }
  virtual void forget() {
    if (--nbReference == 0) delete this;
  }
  long getNbReference() const { return nbReference; }

 private:
  long nbReference;
};

}  // namespace VSTGUI
