var t = typeof null + typeof 1 + typeof "s" + typeof true + typeof undefined + typeof Debug.trace +
  typeof Object + typeof new Object() + typeof function () {} + typeof nothingHere + typeof void 0;
Debug.trace(t);
